// Whole races headless, and the two figures a search over races is built on:
// how fast a game is copied and how fast its race ticks run without painting.

#include <benchmark/benchmark.h>

#include "game/controls.h"
#include "game/headless.h"
#include "road/scene.h"

namespace {

using namespace Unit1;

// Start, throttle, every gear a second apart; in fourth, one lane right.
void ShiftUpToSixth(HeadlessGame& play, bool change_lane) {
  play.AdvanceTo(10);
  play.ClickKey(5);
  play.AdvanceTo(2100);
  play.ClickKey(2);
  for (int gear = 1; gear <= 6; ++gear) {
    play.AdvanceTo(2200 + 1000 * gear);
    play.ClickKey(3);
    if (gear == 4 && change_lane) play.ClickKey(6);
  }
}

// The whole race to the finish.
std::int64_t PlayWholeRace(HeadlessGame& play) {
  ShiftUpToSixth(play, true);
  while (play.form.TimerEnabled(TimerId::Timer5) && play.game.Dist < 2000)
    play.RunThrough(play.Now() + 1000);
  return play.Now();
}

void ReportRaceTime(benchmark::State& run, std::int64_t virtual_ms) {
  run.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(virtual_ms) / 1000.0, benchmark::Counter::kIsRate);
  run.counters["race_ms"] = static_cast<double>(virtual_ms) / static_cast<double>(run.iterations());
}

// Every timer event, without looking at the road.
void WholeRaceHeadless(benchmark::State& run) {
  std::int64_t virtual_ms = 0;
  for (auto _ : run) {
    HeadlessGame play;
    virtual_ms += PlayWholeRace(play);
    benchmark::DoNotOptimize(play.game.Dist);
  }
  ReportRaceTime(run, virtual_ms);
}
BENCHMARK(WholeRaceHeadless)->Unit(benchmark::kMillisecond);

// The same race with every frame painted as it is drawn, as a window that
// showed each one would.
void WholeRaceHeadlessEveryFramePainted(benchmark::State& run) {
  std::int64_t virtual_ms = 0;
  for (auto _ : run) {
    HeadlessGame play;
    RoadCanvas canvas;
    std::int64_t painted = play.form.CanvasChanges();
    play.after_timer_event = [&](TimerId) {
      if (play.form.CanvasChanges() == painted) return;
      painted = play.form.CanvasChanges();
      PaintRoad(play.game.frame, canvas);
    };
    virtual_ms += PlayWholeRace(play);
    benchmark::DoNotOptimize(canvas.Pixel(64, 127));
  }
  ReportRaceTime(run, virtual_ms);
}
BENCHMARK(WholeRaceHeadlessEveryFramePainted)->Unit(benchmark::kMillisecond);

// A game in sixth gear half way down the strip.
HeadlessGame MidRace() {
  HeadlessGame play;
  ShiftUpToSixth(play, false);
  while (play.game.Dist < 1000) play.RunThrough(play.Now() + 60);
  return play;
}

void CopyGame(benchmark::State& run) {
  const Game original = MidRace().game;
  for (auto _ : run) {
    Game copy = original;
    benchmark::DoNotOptimize(copy);
  }
  run.counters["copies"] =
      benchmark::Counter(static_cast<double>(run.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(CopyGame);

// Race ticks of a game at speed, with the dashboard texts still written.
void RaceTick(benchmark::State& run) {
  const Game original = MidRace().game;
  NoWindow sink;
  Game game = original;
  for (auto _ : run) {
    if (game.Dist >= 1900) game = original;
    game.Timer5Timer(sink);
    benchmark::DoNotOptimize(game.Dist);
  }
  run.counters["ticks"] =
      benchmark::Counter(static_cast<double>(run.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(RaceTick);

// What a window pays after every event to know which timers may rest: the
// question asked of all five timers, on a game at speed in the finish
// approach, where the most timers have work.
void SettleTimersAfterEvent(benchmark::State& run) {
  HeadlessGame play = MidRace();
  while (play.game.Dist < 1950) play.RunThrough(play.Now() + 60);
  const Game game = play.game;
  for (auto _ : run) {
    int with_work = 0;
    for (const TimerInfo& timer : kTimers) with_work += TimerHasWork(game, timer.timer);
    benchmark::DoNotOptimize(with_work);
  }
  run.counters["events"] =
      benchmark::Counter(static_cast<double>(run.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SettleTimersAfterEvent);

}  // namespace

BENCHMARK_MAIN();
