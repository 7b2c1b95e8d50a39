// The engine rules, a race step and the distance, one run at a time.

#include <gtest/gtest.h>

#include <vector>

#include "race/race_car.h"

namespace Unit1 {
namespace {

// gtest builds a new fixture for each test, so each one gets its own RaceCar with the random seed
// at 0. That is why the tests can name exact draws.
class Engine : public ::testing::Test {
 protected:
  RaceCar state;  // as at program start
};

// Both lists start from seed 0, so they show the same underlying values scaled to two bounds: 3 of
// 100 matches 0 of 10, and 86 of 100 matches 8 of 10.
TEST_F(Engine, RandomBelowDrawsTheSameSequenceInEveryRun) {
  std::vector<int> hundred, ten;
  for (int i = 0; i < 3; ++i) hundred.push_back(state.Random_Below(100));
  state.Random_Seed = 0;
  for (int i = 0; i < 3; ++i) ten.push_back(state.Random_Below(10));
  EXPECT_EQ(hundred, (std::vector<int>{0, 3, 86}));
  EXPECT_EQ(ten, (std::vector<int>{0, 0, 8}));
}

TEST_F(Engine, RandomBelowStaysBelowItsBound) {
  for (int i = 0; i < 10000; ++i) {
    const int draw = state.Random_Below(20);
    ASSERT_GE(draw, 0);
    ASSERT_LT(draw, 20);
  }
}

// One Accel_Brake call. The open throttle adds 150 - 20 x gear in gears 1 to 6, so third gives 150
// - 60 = 90, while neutral has its own step of 500.
struct EngineCase {
  const char* name;
  char throttle;
  double gear;
  double rpm_before;
  double rpm_after;
};
void PrintTo(const EngineCase& c, std::ostream* os) {
  *os << c.name;
}

class EngineRule : public Engine, public ::testing::WithParamInterface<EngineCase> {};

TEST_P(EngineRule, OneRunMovesTheRevolutions) {
  const EngineCase& c = GetParam();
  state.Throttle = c.throttle;
  state.Gear = c.gear;
  state.Rpm = c.rpm_before;
  state.Accel_Brake();
  EXPECT_EQ(state.Rpm, c.rpm_after);
}

// The limits are strict. In sixth gear 8470 + 30 = 8500 is left alone, but 8480 + 30 = 8510
// becomes 8500 minus a draw of 100, which is 0 on a new seed. Above 10000 a draw of 10 times 100
// is taken off, again 0 at first. Negatives are cleared after the throttle step: -2000 + 130 =
// -1870 becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Throttle, EngineRule,
    ::testing::Values(EngineCase{"NeutralOpenAdds500", kThrottleOpen, 0, 1000, 1500},
                      EngineCase{"FirstGearOpenAdds130", kThrottleOpen, 1, 1000, 1130},
                      EngineCase{"SecondGearOpenAdds110", kThrottleOpen, 2, 1000, 1110},
                      EngineCase{"ThirdGearOpenAdds90", kThrottleOpen, 3, 1000, 1090},
                      EngineCase{"FourthGearOpenAdds70", kThrottleOpen, 4, 1000, 1070},
                      EngineCase{"FifthGearOpenAdds50", kThrottleOpen, 5, 1000, 1050},
                      EngineCase{"SixthGearOpenAdds30", kThrottleOpen, 6, 1000, 1030},
                      EngineCase{"ClosedTakes100", kThrottleClosed, 3, 1000, 900},
                      EngineCase{"ClosedNeverGoesBelowZero", kThrottleClosed, 0, 50, 0},
                      EngineCase{"UntouchedChangesNothing", kThrottleUntouched, 2, 1234, 1234},
                      EngineCase{"NegativeIsClearedToZero", kThrottleOpen, 1, -2000, 0},
                      EngineCase{"SixthGearExactly8500Stays", kThrottleOpen, 6, 8470, 8500},
                      EngineCase{"SixthGearAbove8500TakesFirstDraw", kThrottleOpen, 6, 8480, 8500},
                      EngineCase{"Exactly10000IsNotPulledBack", kThrottleOpen, 0, 9500, 10000},
                      EngineCase{"FirstPullBackRemovesNothing", kThrottleOpen, 0, 9600, 10100}),
    [](const auto& info) { return info.param.name; });

TEST_F(Engine, SixthGearLimitDrawsFromBelow8500) {
  state.Throttle = kThrottleOpen;
  state.Gear = 6;
  // Uses up the first draw, 0, so that the limit subtracts something visible: 8600 + 30 = 8630 is
  // above 8500 and becomes 8500 - 3.
  state.Random_Below(100);  // the next draw of 100 is 3
  state.Rpm = 8600;
  state.Accel_Brake();
  EXPECT_EQ(state.Rpm, 8497);
}

TEST_F(Engine, PullBacksApplyInTurnOnTheValueLeftBefore) {
  state.Throttle = kThrottleOpen;
  // Third draw of 10 is 8: 11500 - 800 = 10700, no longer above 11000.
  state.Random_Below(10);
  state.Random_Below(10);
  state.Rpm = 11000;
  state.Accel_Brake();
  EXPECT_EQ(state.Rpm, 10700);
  // The seed moves on once per draw whatever the bound, so it serves as a draw counter. Two draws
  // above and one inside Accel_Brake must leave the same seed as three draws from 0.
  const std::uint32_t seed_after_one_draw = state.Random_Seed;
  state.Random_Seed = 0;
  state.Random_Below(1);
  state.Random_Below(1);
  state.Random_Below(1);
  EXPECT_EQ(state.Random_Seed, seed_after_one_draw) << "step 7 drew although 10700 <= 11000";

  // First draws are 0: 11500 stays above 11000 after step 6, so step 7 draws too.
  state.Random_Seed = 0;
  state.Rpm = 11000;
  state.Accel_Brake();
  EXPECT_EQ(state.Rpm, 11500);
  EXPECT_EQ(state.Random_Seed, 134775814u) << "two draws expected";
}

// 18 x 500 = 9000 exactly, which neither heats nor cools; the earlier runs cool, but heat stops at
// 0. Runs 19 and 20 end at 9500 and 10000 and add 3 each.
TEST_F(Engine, NeutralOpenClimbsTo9000ThenHeats) {
  state.Throttle = kThrottleOpen;
  for (int run = 1; run <= 18; ++run) state.Accel_Brake();
  EXPECT_EQ(state.Rpm, 9000);
  EXPECT_EQ(state.Heat, 0);
  state.Accel_Brake();
  EXPECT_EQ(state.Heat, 3);
  state.Accel_Brake();
  EXPECT_EQ(state.Heat, 6);
}

struct HeatCase {
  const char* name;
  double rpm_after;  // with the throttle untouched, the run leaves Rpm as it is
  int heat_before;
  int heat_after;
};
void PrintTo(const HeatCase& c, std::ostream* os) {
  *os << c.name;
}

class HeatRule : public Engine, public ::testing::WithParamInterface<HeatCase> {};

TEST_P(HeatRule, FollowsTheRevolutions) {
  const HeatCase& c = GetParam();
  state.Rpm = c.rpm_after;
  state.Heat = c.heat_before;
  EXPECT_FALSE(state.Accel_Brake()) << "the engine blew";
  EXPECT_EQ(state.Heat, c.heat_after);
  EXPECT_FALSE(state.Engine_Blown);
}

// Heat moves by 3 per run and holds at exactly 9000. The last case reaches 247 + 3 = 250, the
// highest heat the engine survives.
INSTANTIATE_TEST_SUITE_P(Heat, HeatRule,
                         ::testing::Values(HeatCase{"Exactly9000KeepsHeat", 9000, 30, 30},
                                           HeatCase{"Above9000Heats", 9001, 30, 33},
                                           HeatCase{"Below9000Cools", 8999, 30, 27},
                                           HeatCase{"NeverBelowZero", 100, 0, 0},
                                           HeatCase{"At250StillRuns", 9500, 247, 250}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Engine, HeatPast250BlowsTheEngine) {
  state.Rpm = 9500;
  state.Heat = 249;
  EXPECT_TRUE(state.Accel_Brake());
  EXPECT_EQ(state.Heat, 252);
  EXPECT_TRUE(state.Engine_Blown);
}

// A blown engine does not cut the step short: speed still becomes 9550 x 5 x 0.006 = 286.5, and
// the distance grows by 286.5 / 60 = 4.775.
TEST_F(Engine, BlownInsideRaceStillMovesTheCarOnce) {
  state.Throttle = kThrottleOpen;
  state.Gear = 5;
  state.Rpm = 9500;  // + 50 in fifth gear: 9550, still heating
  state.Heat = 249;
  EXPECT_TRUE(state.Race());
  EXPECT_EQ(state.Heat, 252);
  EXPECT_TRUE(state.Engine_Blown);
  EXPECT_NEAR(state.Speed, 286.5, 1e-9);
  EXPECT_NEAR(state.Dist, 4.775, 1e-9);
}

TEST_F(Engine, NeutralCoastsOnlyWhileTheEngineTurns) {
  state.Speed = 50;
  state.Throttle = kThrottleClosed;
  for (int step = 0; step < 5; ++step) state.Race();
  EXPECT_EQ(state.Speed, 50) << "Rpm 0 keeps the speed";

  // Opening the throttle lifts Rpm from 0 to 500. With the engine turning, a neutral step takes 1
  // off the speed, but 0.5 stops at 0 instead of going negative.
  state.Throttle = kThrottleOpen;
  state.Race();
  EXPECT_EQ(state.Speed, 49);
  state.Speed = 0.5;
  state.Race();
  EXPECT_EQ(state.Speed, 0);
}

TEST_F(Engine, InGearTheSpeedFollowsTheRevolutions) {
  state.Gear = 6;
  state.Rpm = 8500;
  state.Throttle = kThrottleUntouched;
  state.Race();
  EXPECT_EQ(state.Speed, 306);

  // In gear there is no coasting: the closed throttle takes 50 revolutions to 0, and the speed
  // drops from 306 to 0 in the same step.
  state.Throttle = kThrottleClosed;
  state.Rpm = 50;
  state.Race();
  EXPECT_EQ(state.Speed, 0);
}

TEST_F(Engine, SpeedIsWorkedOutInExtendedPrecision) {
  // In plain double this gives 0.018000000000000002.
  state.Gear = 1;
  state.Rpm = 3;
  state.Race();
  EXPECT_EQ(state.Speed, 0.017999999999999999);
}

TEST_F(Engine, DistanceIsWorkedOutInExtendedPrecision) {
  // In plain double this gives 0.11666666666666665.
  state.Speed = 7;
  state.Distance();
  EXPECT_EQ(state.Dist, 0.11666666666666667);
}

TEST_F(Engine, SixtyKmhCoversOneMetrePerTick) {
  state.Speed = 60;
  for (int tick = 0; tick < 10; ++tick) state.Distance();
  EXPECT_EQ(state.Dist, 10);
}

}  // namespace
}  // namespace Unit1
