// The race's outcome as the display tells it, over whole races.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "game/headless.h"
#include "race/race_car.h"
#include "tests/game/races.h"

namespace Unit1 {

void PrintTo(RacePhase phase, std::ostream* os) {
  *os << RacePhaseName(phase);
}

namespace {

struct OutcomeCase {
  const char* name;
  std::vector<Click> clicks;
  std::int64_t until;
  // Every phase the display went through, in order.
  std::string phases;
};
void PrintTo(const OutcomeCase& c, std::ostream* os) {
  *os << c.name;
}

class Outcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(Outcome, PhasesInOrderAndTheFinishingTime) {
  const OutcomeCase& c = GetParam();
  HeadlessGame play;
  // The clock at the first tick that covered the whole distance, seen from
  // the car rather than from the outcome.
  std::string finish_clock;
  play.after_timer_event = [&](TimerId timer) {
    if (timer == TimerId::Timer5 && finish_clock.empty() && play.game().car.Dist >= kRaceMetres)
      finish_clock = play.display().Label1.Str();
  };
  RacePhase last = play.display().phase;
  std::string phases = RacePhaseName(last);
  for (std::int64_t ms = 0; ms <= c.until; ++ms) {
    PlayMillisecond(play, c.clicks, ms);
    const Display& shown = play.display();
    if (shown.phase != last) phases += std::string(", ") + RacePhaseName(last = shown.phase);
    // The race tick runs until the race is over, and only then stops.
    ASSERT_EQ(shown.RaceOver(), !shown.TimerOn(TimerId::Timer5)) << "at " << ms << " ms";
    ASSERT_EQ(shown.RaceOn(), play.game().start.Race_On && !shown.RaceOver()) << "at " << ms;
    ASSERT_EQ(shown.finish_time.Str(), finish_clock) << "at " << ms << " ms";
  }
  EXPECT_EQ(phases, c.phases);
}

INSTANTIATE_TEST_SUITE_P(
    Races, Outcome,
    ::testing::Values(
        OutcomeCase{"Idle", {}, 5'000, "notStarted"},
        OutcomeCase{"Countdown", {{10, 5}}, 1'500, "notStarted, counting"},
        // A car at rest stays in the start-line phase for good.
        OutcomeCase{"AtRest", {{10, 5}}, 20'000, "notStarted, counting, racing"},
        OutcomeCase{"Shifter", kShifter, kRaceEnd, "notStarted, counting, racing, finished"},
        OutcomeCase{"Revver", kRevver, kRaceEnd, "notStarted, counting, racing, blown"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutcomeOfOneTick, BlownOnTheWayToTheFinishStaysBlownWithItsTime) {
  Game game;
  game.FormCreate();
  game.Image15Click();
  game.start.Race_On = true;
  game.display.phase = RacePhase::Racing;
  game.car.Throttle = kThrottleOpen;
  game.car.Gear = 5;
  game.car.Rpm = 9500;  // + 50 in fifth gear: still heating, 286.5 km/h
  game.car.Heat = 249;
  game.car.Dist = 1998;
  game.Timer5Timer();
  ASSERT_EQ(game.car.Dist, kRaceMetres);
  EXPECT_EQ(game.display.Label5.Str(), "Blown engine!");
  EXPECT_EQ(game.display.phase, RacePhase::Blown);
  EXPECT_TRUE(game.display.RaceOver());
  EXPECT_EQ(game.display.finish_time.Str(), game.display.Label1.Str());
}

}  // namespace
}  // namespace Unit1
