// The gear keys and the throttle key.

#include <gtest/gtest.h>

#include "game/headless.h"
#include "race/keys.h"
#include "race/race_state.h"

namespace Unit1 {
namespace {

class Gearbox : public ::testing::Test {
 protected:
  RaceState state;  // as at program start
  HeadlessWindow form;
};

// A click on key 3 (gear up: revolutions from the speed) or key 1 (gear
// down: revolutions up by a tenth per gear).
struct ShiftCase {
  const char* name;
  int key;
  double gear_before, rpm_before, speed;
  double gear_after, rpm_after;
};
void PrintTo(const ShiftCase& c, std::ostream* os) {
  *os << c.name;
}

class Shift : public Gearbox, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(Shift, SetsTheGearAndTheRevolutions) {
  const ShiftCase& c = GetParam();
  state.Gear = c.gear_before;
  state.Rpm = c.rpm_before;
  state.Speed = c.speed;
  ASSERT_TRUE(c.key == 1 || c.key == 3);
  if (c.key == 3)
    state.Image11Click(form);
  else
    state.Image9Click(form);
  EXPECT_EQ(state.Gear, c.gear_after);
  EXPECT_EQ(state.Rpm, c.rpm_after);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Shift,
    ::testing::Values(ShiftCase{"UpAtRestKeepsZero", 3, 0, 0, 0, 1, 0},
                      ShiftCase{"UpBelowPivot", 3, 2, 6000, 50, 3, 6000 + 500 - 3000},
                      ShiftCase{"UpAtPivot", 3, 3, 8000, 100, 4, 6000},
                      ShiftCase{"UpAtPivotThenAbovePivotAgain", 3, 3, 8000, 400, 4,
                                9000 + (8000 - 9000) * 3},
                      ShiftCase{"UpFromNeutralAt1000GoesNegative", 3, 0, 1000, 0, 1, -2000},
                      ShiftCase{"UpFromNeutralAt9000", 3, 0, 9000, 0, 1, 2000},
                      ShiftCase{"UpAbovePivotCanGoNegative", 3, 1, 11000, 0, 2, -4000},
                      ShiftCase{"UpSixthStaysSixthAndStillApplies", 3, 6, 7000, 200, 6, 6000},
                      ShiftCase{"DownSixthToFifth", 1, 6, 4000, 0, 5, 6000},
                      ShiftCase{"DownSecondToFirst", 1, 2, 5000, 0, 1, 5500},
                      ShiftCase{"DownFirstToNeutralKeeps", 1, 1, 5000, 0, 0, 5000},
                      ShiftCase{"DownNeutralStays", 1, 0, 5000, 0, 0, 5000},
                      ShiftCase{"DownWorksOnANegativeValue", 1, 3, -2000, 0, 2, -2400},
                      // In plain double this gives 3.9000000000000004.
                      ShiftCase{"DownInExtendedPrecision", 1, 4, 3, 0, 3, 3.8999999999999999}),
    [](const auto& info) { return info.param.name; });

TEST_F(Gearbox, NegativeRevolutionsLastUntilTheNextEngineRun) {
  state.Rpm = 1000;
  state.Image11Click(form);  // neutral to first at a standstill
  ASSERT_EQ(state.Rpm, -2000);
  state.Throttle = kThrottleOpen;
  state.Accel_Brake(form);  // -1870 after step 1, then cleared
  EXPECT_EQ(state.Rpm, 0);
}

TEST_F(Gearbox, GearKeysSwitchEachOthersAvailability) {
  state.Gear = 1;
  form.RecordWrites(true);
  state.Image9Click(form);  // to neutral
  state.Image9Click(form);  // stays neutral
  EXPECT_EQ(form.Writes(),
            (std::vector<std::string>{"Image9 off", "Image11 on", "Image9 off", "Image11 on"}));
  form.ClearWrites();
  state.Gear = 4;
  state.Image11Click(form);  // to fifth
  state.Image11Click(form);  // to sixth
  state.Image11Click(form);  // stays sixth
  EXPECT_EQ(form.Writes(), (std::vector<std::string>{"Image9 on", "Image11 off", "Image9 on",
                                                     "Image11 off", "Image9 on"}));
  EXPECT_FALSE(state.keys.available[2]);
  EXPECT_TRUE(state.keys.available[0]);
}

TEST_F(Gearbox, ThrottleOpensFirstThenAlternates) {
  std::string seen;
  for (int press = 0; press < 4; ++press) {
    state.Image10Click(form);
    seen += state.Throttle;
  }
  EXPECT_EQ(seen, "U0U0");
}

}  // namespace
}  // namespace Unit1
