// A whole race replayed headless, repaints included: start, throttle, every
// gear, a lane change, to the finish. The counter says how many times faster
// than real time the replay runs.

#include <benchmark/benchmark.h>

#include "race/race_state.h"
#include "tools/headless.h"

namespace {

using namespace Unit1;

void WholeRaceHeadless(benchmark::State& run) {
  std::int64_t virtual_ms = 0;
  for (auto _ : run) {
    HeadlessGame game;
    game.AdvanceTo(10);
    game.ClickKey(5);
    game.AdvanceTo(2100);
    game.ClickKey(2);
    for (int gear = 1; gear <= 6; ++gear) {
      game.AdvanceTo(2200 + 1000 * gear);
      game.ClickKey(3);
      if (gear == 4) game.ClickKey(6);
    }
    while (!game.form.TimerEnabled(TimerId::Timer5) ? false : state.Dist < 2000)
      game.RunThrough(game.Now() + 1000);
    virtual_ms += game.Now();
    benchmark::DoNotOptimize(state.Dist);
  }
  run.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(virtual_ms) / 1000.0, benchmark::Counter::kIsRate);
  run.counters["race_ms"] = static_cast<double>(virtual_ms) / static_cast<double>(run.iterations());
}
BENCHMARK(WholeRaceHeadless)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
