// A window may let a timer rest while its events would find nothing to do,
// and wake it once another event gives it work: a race played that way must
// come out exactly as one in which every timer event runs.

#include <gtest/gtest.h>

#include <algorithm>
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

// The game after a race tick, run or rested, and its millisecond.
struct TickAt {
  std::int64_t ms;
  Game game;
  bool operator==(const TickAt&) const = default;
};

// Plays the clicks both ways, comparing the whole games, what the handset
// shows included, after every millisecond, and after every race tick, where
// a rested one stands for the one that ran.
Rested PlayBothWays(const std::vector<Click>& clicks) {
  HeadlessGame every;
  Rested resting;
  std::vector<TickAt> ticks, rested_ticks;
  every.after_timer_event = [&](TimerId timer) {
    if (timer == TimerId::Timer5) ticks.push_back({every.Now(), every.game()});
  };
  resting.play.rest_idle_timers = true;
  resting.play.after_timer_event = [&](TimerId timer) {
    ++resting.run[static_cast<int>(timer)];
    if (timer == TimerId::Timer5) rested_ticks.push_back({resting.play.Now(), resting.play.game()});
  };
  resting.play.after_rested_tick = [&] {
    rested_ticks.push_back({resting.play.Now(), resting.play.game()});
  };
  for (std::int64_t ms = 1; ms <= kRaceEnd; ++ms) {
    PlayMillisecond(every, clicks, ms);
    PlayMillisecond(resting.play, clicks, ms);
    if (!(resting.play.game() == every.game())) {
      ADD_FAILURE() << "the games part at " << ms << " ms";
      break;
    }
  }
  EXPECT_EQ(ticks.size(), rested_ticks.size());
  for (std::size_t i = 0; i < std::min(ticks.size(), rested_ticks.size()); ++i)
    if (!(ticks[i] == rested_ticks[i])) {
      ADD_FAILURE() << "race tick " << i << " at " << ticks[i].ms << " ms is not as it ran";
      break;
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

TEST(TimerRest, RaceTicksRestedBeforeALateStartAreAsIfTheyHadRun) {
  // Once the race is on, every race tick has work, until every one stops.
  const Rested resting = PlayBothWays({{1000, 5}, {1500, 2}, {3000, 3}});
  EXPECT_EQ(resting.play.EventsPassedOver(TimerId::Timer5), 1000 / 60);
}

TEST(TimerHasWork, NoneBeforeTheStartAndTheRoadMovesOnceTheCarDoes) {
  HeadlessGame play;
  for (const TimerInfo& info : kTimers)
    EXPECT_FALSE(TimerHasWork(play.game(), info.timer)) << info.name;
  EXPECT_FALSE(play.AnyTimerHasWork());
  play.ClickKey(5);
  EXPECT_TRUE(TimerHasWork(play.game(), TimerId::Timer5)) << "the countdown";
  EXPECT_FALSE(TimerHasWork(play.game(), TimerId::Timer4)) << "the car stands";
  EXPECT_TRUE(play.AnyTimerHasWork());
}

TEST(TimerHasWork, NoneOnceTheEngineHasBlown) {
  HeadlessGame play;
  for (std::int64_t ms = 1; ms <= kRaceEnd && !play.game().car.Engine_Blown; ++ms)
    PlayMillisecond(play, kRevver, ms);
  ASSERT_TRUE(play.game().car.Engine_Blown);
  // The race tick's handler would still move the race, but every timer is
  // stopped.
  EXPECT_FALSE(play.AnyTimerHasWork());
}

}  // namespace
}  // namespace Unit1
