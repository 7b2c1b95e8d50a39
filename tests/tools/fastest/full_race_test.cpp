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

// Sixth gear with the throttle open never passes 8500 rpm without drawing
// for its limit: letting it climb there on the throttle alone made the top
// speed 505.7 km/h. Each rule's own tick is checked on the race to 400 m;
// the recorded races below hold the full race's bound.
TEST(Relaxation, GivesAwayNoClimbInSixthGearPastItsLimit) {
  EXPECT_LT(FullRace().top_speed, 502);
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
