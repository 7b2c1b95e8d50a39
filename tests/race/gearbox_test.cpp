// The gear keys and the throttle key.

#include <gtest/gtest.h>

#include <string>

#include "race/keys.h"
#include "race/race_car.h"

namespace Unit1 {
namespace {

class Gearbox : public ::testing::Test {
 protected:
  RaceCar state;  // as at program start
  KeyAvailability keys;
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
    state.Image11Click(keys);
  else
    state.Image9Click(keys);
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

// The products the bound multiplies by are those of the gear downs, each
// within the roundings of the clicks.
TEST_F(Gearbox, GearDownsFromTopGearMultiplyByTheirProduct) {
  state.Gear = kTopGear;
  state.Rpm = 7321;
  EXPECT_EQ(GearDownProduct(kTopGear), 1);
  while (state.Gear > 0) {
    state.Image9Click(keys);
    const int gear = static_cast<int>(state.Gear);
    EXPECT_NEAR(state.Rpm, 7321 * GearDownProduct(gear), 1e-9) << "into gear " << gear;
  }
}

TEST_F(Gearbox, NegativeRevolutionsLastUntilTheNextEngineRun) {
  state.Rpm = 1000;
  state.Image11Click(keys);  // neutral to first at a standstill
  ASSERT_EQ(state.Rpm, -2000);
  state.Throttle = kThrottleOpen;
  state.Accel_Brake();  // -1870 after step 1, then cleared
  EXPECT_EQ(state.Rpm, 0);
}

// Keys 1 to 6 available, as '0' and '1'.
std::string Available(const KeyAvailability& keys) {
  std::string shown;
  for (bool on : keys.available) shown += on ? '1' : '0';
  return shown;
}

TEST_F(Gearbox, GearKeysSwitchEachOthersAvailability) {
  keys.available = {true, true, false, true, true, true};
  state.Gear = 1;
  state.Image9Click(keys);  // to neutral: key 1 off, key 3 on
  EXPECT_EQ(Available(keys), "011111");
  keys.SetAvailable(3, false);
  state.Image9Click(keys);  // stays neutral, and turns key 3 on again
  EXPECT_EQ(Available(keys), "011111");

  keys.available = {false, true, true, true, true, true};
  state.Gear = 4;
  state.Image11Click(keys);  // to fifth: key 1 on
  EXPECT_EQ(Available(keys), "111111");
  state.Image11Click(keys);  // to sixth: key 3 off
  EXPECT_EQ(Available(keys), "110111");
  keys.SetAvailable(1, false);
  state.Image11Click(keys);  // stays sixth, and turns key 1 on again
  EXPECT_EQ(Available(keys), "110111");
}

TEST_F(Gearbox, ThrottleOpensFirstThenAlternates) {
  std::string seen;
  for (int press = 0; press < 4; ++press) {
    state.Image10Click();
    seen += state.Throttle;
  }
  EXPECT_EQ(seen, "U0U0");
}

}  // namespace
}  // namespace Unit1
