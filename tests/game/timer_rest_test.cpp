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
    return true;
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

TEST(TimerRest, ASpanAtRestPassesInOneStepWithEveryEventCounted) {
  // From the start, every timer running since millisecond 0; and from a
  // blown engine, every timer off. Spans in one call and in many, at odd
  // places against the timers' intervals.
  for (const bool blown : {false, true}) {
    for (const std::int64_t step : {std::int64_t{1}, std::int64_t{7}, std::int64_t{100'003}}) {
      HeadlessGame play;
      play.rest_idle_timers = true;
      if (blown)
        for (std::int64_t ms = 1; !play.game().car.Engine_Blown; ++ms)
          PlayMillisecond(play, kRevver, ms);
      ASSERT_FALSE(play.AnyTimerHasWork());
      const Game before = play.game();
      std::array<std::int64_t, kTimerCount> passed_before{};
      for (int k = 0; k < kTimerCount; ++k)
        passed_before[k] = play.EventsPassedOver(static_cast<TimerId>(k));
      std::vector<std::int64_t> ticks;
      play.after_rested_tick = [&] {
        ticks.push_back(play.Now());
        return true;
      };
      const std::int64_t from = play.Now(), to = from + 100'003;
      for (std::int64_t ms = std::min(from + step, to);; ms = std::min(ms + step, to)) {
        play.RunThrough(ms);
        if (ms == to) break;
      }
      std::vector<std::int64_t> expected_ticks;
      for (std::int64_t ms = from + 1; ms <= to; ++ms)
        if (!blown && ms % 60 == 0) expected_ticks.push_back(ms);
      EXPECT_EQ(ticks, expected_ticks) << "step " << step << (blown ? ", blown" : "");
      for (const TimerInfo& timer : kTimers) {
        const std::int64_t due = blown ? 0 : to / timer.interval_ms - from / timer.interval_ms;
        EXPECT_EQ(play.EventsPassedOver(timer.timer) - passed_before[static_cast<int>(timer.timer)],
                  due)
            << timer.name << ", step " << step << (blown ? ", blown" : "");
      }
      EXPECT_EQ(play.Now(), to);
      EXPECT_TRUE(play.game() == before);
    }
  }
}

TEST(TimerRest, ARaceAfterADayAtRestIsTheRaceRightAway) {
  // A day is a whole number of every timer's intervals: the same race, a
  // day later, tick for tick, the day passed in a step of its own.
  constexpr std::int64_t kDay = 24LL * 60 * 60 * 1000;
  HeadlessGame now, later;
  now.rest_idle_timers = later.rest_idle_timers = true;
  std::vector<Click> clicks_later = kShifter;
  for (Click& click : clicks_later) click.ms += kDay;
  std::vector<Game> ticks_now, ticks_later;
  now.after_timer_event = [&](TimerId timer) {
    if (timer == TimerId::Timer5) ticks_now.push_back(now.game());
  };
  later.after_timer_event = [&](TimerId timer) {
    if (timer == TimerId::Timer5) ticks_later.push_back(later.game());
  };
  later.RunThrough(kDay);
  for (const TimerInfo& timer : kTimers)
    EXPECT_EQ(later.EventsPassedOver(timer.timer), kDay / timer.interval_ms) << timer.name;
  for (std::int64_t ms = 1; ms <= kRaceEnd; ++ms) {
    PlayMillisecond(now, kShifter, ms);
    PlayMillisecond(later, clicks_later, kDay + ms);
  }
  EXPECT_EQ(later.game().car.Dist, 2000);
  EXPECT_EQ(ticks_later.size(), ticks_now.size());
  EXPECT_TRUE(ticks_later == ticks_now);
}

TEST(TimerRest, RaceTicksAtRestAreCalledUntilTheHookHasHadEnough) {
  HeadlessGame play;
  play.rest_idle_timers = true;
  int calls = 0;
  play.after_rested_tick = [&] { return ++calls < 10; };
  play.RunThrough(600'000);
  EXPECT_EQ(calls, 10);
  EXPECT_EQ(play.EventsPassedOver(TimerId::Timer5), 10'000);
  EXPECT_EQ(play.RestedTicksUncalled(), 10'000 - 10);
  // A later span calls it again.
  play.RunThrough(600'060);
  EXPECT_EQ(calls, 11);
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
