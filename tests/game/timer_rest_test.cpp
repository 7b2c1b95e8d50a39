// A window may let a timer rest while its events would find nothing to do,
// and wake it once another event gives it work: a race played that way must
// come out exactly as one in which every timer event runs.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/headless.h"
#include "game/timers.h"
#include "tests/game/races.h"

namespace Unit1 {
namespace {

// A race played as a window plays it, timers resting while they have no
// work, with the count of each timer's events that ran.
struct Rested {
  HeadlessGame play;
  std::array<int, kTimerCount> run{};
};

// Plays the clicks both ways, comparing the whole games, what the handset
// shows included, after every millisecond.
Rested PlayBothWays(const std::vector<Click>& clicks) {
  HeadlessGame every;
  Rested resting;
  resting.play.rest_idle_timers = true;
  resting.play.after_timer_event = [&](TimerId timer) { ++resting.run[static_cast<int>(timer)]; };
  for (std::int64_t ms = 1; ms <= kRaceEnd; ++ms) {
    PlayMillisecond(every, clicks, ms);
    PlayMillisecond(resting.play, clicks, ms);
    if (!(resting.play.game() == every.game())) {
      ADD_FAILURE() << "the games part at " << ms << " ms";
      break;
    }
  }
  return resting;
}

TEST(TimerRest, RaceToTheFinishComesOutAsIfEveryEventHadRun) {
  const Rested resting = PlayBothWays(kShifter);
  EXPECT_EQ(resting.play.game().car.Dist, 2000);
  // Each of the four fast timers rested and was woken: the lane keys for the
  // slides of Timer1 and Timer2, the start for Timer4, the finish line for
  // Timer3.
  for (TimerId timer : {TimerId::Timer1, TimerId::Timer2, TimerId::Timer3, TimerId::Timer4}) {
    const int k = static_cast<int>(timer);
    EXPECT_GT(resting.run[k], 0) << Info(timer).name;
    EXPECT_GT(resting.play.EventsPassedOver(timer), 0) << Info(timer).name;
  }
}

TEST(TimerRest, BlownEngineComesOutAsIfEveryEventHadRun) {
  const Rested resting = PlayBothWays(kRevver);
  EXPECT_TRUE(resting.play.game().car.Engine_Blown);
}

TEST(TimerHasWork, NoneBeforeTheStartAndTheRoadMovesOnceTheCarDoes) {
  HeadlessGame play;
  for (const TimerInfo& info : kTimers)
    EXPECT_FALSE(TimerHasWork(play.game(), info.timer)) << info.name;
  play.ClickKey(5);
  EXPECT_TRUE(TimerHasWork(play.game(), TimerId::Timer5)) << "the countdown";
  EXPECT_FALSE(TimerHasWork(play.game(), TimerId::Timer4)) << "the car stands";
}

}  // namespace
}  // namespace Unit1
