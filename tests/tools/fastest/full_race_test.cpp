// The bound of the full race: what only the whole relaxation shows. It is
// worked out once, and every check here reads it, so the suite runs as one
// process.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/fastest/bound.h"
#include "tools/replay/script.h"

namespace {

namespace fastest = Unit1::fastest;

const fastest::Relaxed& FullRace() {
  static const fastest::Relaxed relaxed = fastest::Relax(2000);
  return relaxed;
}

// Every rule the relaxation gives away shows as a smaller bound. Sixth gear
// with the throttle open never passes 8500 rpm without drawing for its
// limit; letting it climb there on the throttle alone made the bound 284.
TEST(Relaxation, GivesAwayNoClimbInSixthGearPastItsLimit) {
  EXPECT_GE(FullRace().BoundFor(2000), 285);
  EXPECT_LT(FullRace().top_speed, 502);
}

// So does every rule it learned since: the countdown worked out exactly, the
// locked cars going to neutral at their own speeds, and a few corners per
// state instead of one that joins the furthest car with the fastest. Without
// any one of them the bound is 286.
TEST(Relaxation, KnowsTheCountdownTheSpeedsOfLockedCarsAndKeepsCorners) {
  EXPECT_GE(FullRace().BoundFor(2000), 287);
}

// While the start line is in view, a car that keeps it in view longer lends
// its depth of the line to any other in its state: one further down the road
// that has in fact lost it kept the engine's two runs per tick. Kept apart by
// that depth in the first ticks, they no longer meet, and the bound is 288.
TEST(Relaxation, KeepsCarsApartByTheDepthOfTheStartLine) {
  EXPECT_GE(FullRace().BoundFor(2000), 288);
}

// A locked car going to neutral turns at least as fast as its own speed
// says, step by step of 10 km/h. With every car slower than the fastest in
// one step below it, the boost after it took that step's speed with the
// revolutions of the state's slowest car, and the furthest state after tick
// 287 was 1998.4 m down the road.
TEST(Relaxation, TakesLockedCarsToNeutralStepByStep) {
  ASSERT_GT(FullRace().furthest.size(), 287u);
  EXPECT_LT(FullRace().furthest[287], 1997.5);
}

class RecordedRaces : public ::testing::TestWithParam<const char*> {};

// The fastest races on record, replayed as racesim plays them, take no fewer
// race ticks than the bound: the closest check the bound has.
TEST_P(RecordedRaces, TakeNoFewerTicksThanTheBound) {
  std::ifstream file(std::string(DOCS_DIR) + "/" + GetParam());
  ASSERT_TRUE(file) << GetParam();
  const Unit1::ParsedScript parsed = Unit1::ParseScript(file, false);
  ASSERT_FALSE(parsed.error.has_value());
  int race_ticks = 0;
  double fastest = 0;
  bool finished = false;
  std::ostringstream csv;
  ASSERT_EQ(Unit1::RunScript(parsed.actions, "", csv,
                             [&](const Unit1::HeadlessGame& play) {
                               if (play.game().start.Race_On) ++race_ticks;
                               finished = finished || (play.game().start.Race_On &&
                                                       play.game().car.Dist >= 2000);
                               fastest = std::max(fastest, play.game().car.Speed);
                             }),
            "");
  ASSERT_TRUE(finished);
  EXPECT_EQ(FullRace().BoundFor(2000), race_ticks)
      << "no race is faster, and none is faster than the bound";
  EXPECT_LE(fastest, FullRace().top_speed);
}

INSTANTIATE_TEST_SUITE_P(Docs, RecordedRaces,
                         ::testing::Values("fastest_race.script", "fastest_race_pointer.script"));

}  // namespace
