// A window may let a timer rest while its events would find nothing to do,
// and wake it once another event gives it work: a race played that way must
// come out exactly as one in which every timer event runs.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/controls.h"
#include "game/headless.h"
#include "tests/game/races.h"

namespace Unit1 {
namespace {

// The virtual clock of the headless game, with the window's rule on top: a
// timer whose next event has no work rests, and is asked again after every
// event that runs.
class RestingClock {
 public:
  explicit RestingClock(std::vector<Click> clicks) : clicks_(std::move(clicks)) {
    play.form.RecordWrites(true);
    Settle();
  }

  void Step(std::int64_t ms) {
    play.form.now = ms;
    for (const Click& click : clicks_)
      if (click.ms == ms) {
        play.ClickKey(click.key);
        Settle();
      }
    for (const TimerInfo& info : kTimers) {
      const int k = static_cast<int>(info.timer);
      if (!play.TimerDueAt(info.timer, ms)) continue;
      if (resting_[k]) {
        ++passed_over[k];
        continue;
      }
      play.Fire(info.timer);
      ++run[k];
      Settle();
    }
  }

  HeadlessGame play;
  std::array<int, kTimerCount> run{};
  std::array<int, kTimerCount> passed_over{};

 private:
  void Settle() {
    for (const TimerInfo& info : kTimers)
      resting_[static_cast<int>(info.timer)] = !TimerHasWork(play.game, info.timer);
  }

  std::vector<Click> clicks_;
  std::array<bool, kTimerCount> resting_{};
};

// Plays the clicks both ways, comparing the games after every millisecond
// and every write to the window.
RestingClock PlayBothWays(const std::vector<Click>& clicks) {
  HeadlessGame every;
  every.form.RecordWrites(true);
  RestingClock resting(clicks);
  for (std::int64_t ms = 1; ms <= kRaceEnd; ++ms) {
    PlayMillisecond(every, clicks, ms);
    resting.Step(ms);
    if (!(resting.play.game == every.game)) {
      ADD_FAILURE() << "the games part at " << ms << " ms";
      break;
    }
  }
  EXPECT_EQ(resting.play.form.Writes(), every.form.Writes());
  return resting;
}

TEST(TimerRest, RaceToTheFinishComesOutAsIfEveryEventHadRun) {
  const RestingClock resting = PlayBothWays(kShifter);
  EXPECT_EQ(resting.play.game.Dist, 2000);
  // Each of the four fast timers rested and was woken: the lane keys for the
  // slides of Timer1 and Timer2, the start for Timer4, the finish line for
  // Timer3.
  for (TimerId timer : {TimerId::Timer1, TimerId::Timer2, TimerId::Timer3, TimerId::Timer4}) {
    const int k = static_cast<int>(timer);
    EXPECT_GT(resting.run[k], 0) << Info(timer).name;
    EXPECT_GT(resting.passed_over[k], 0) << Info(timer).name;
  }
}

TEST(TimerRest, BlownEngineComesOutAsIfEveryEventHadRun) {
  const RestingClock resting = PlayBothWays(kRevver);
  EXPECT_TRUE(resting.play.game.Engine_Blown);
}

TEST(TimerHasWork, NoneBeforeTheStartAndTheRoadMovesOnceTheCarDoes) {
  HeadlessGame play;
  for (const TimerInfo& info : kTimers)
    EXPECT_FALSE(TimerHasWork(play.game, info.timer)) << info.name;
  play.ClickKey(5);
  EXPECT_TRUE(TimerHasWork(play.game, TimerId::Timer5)) << "the countdown";
  EXPECT_FALSE(TimerHasWork(play.game, TimerId::Timer4)) << "the car stands";
}

}  // namespace
}  // namespace Unit1
