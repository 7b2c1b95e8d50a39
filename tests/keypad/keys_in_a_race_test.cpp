// The keys as a player meets them over a race: what lights, what acts.

#include <gtest/gtest.h>

#include <string>

#include "game/headless.h"
#include "race/keys.h"
#include "race/race_car.h"

namespace Unit1 {
namespace {

using Kind = MouseEvent::Kind;

// Drives a whole headless game through mouse events and simulated time, then compares which keys
// are lit, which are available and what the car did. The fixture sends presses and releases
// separately, so a test can let time pass while a key is held. Availability follows the state of
// the race, while a press already taken by a key keeps its effect until the release.
class KeysInARace : public ::testing::Test {
 protected:
  void Press(int key, MouseButton button = MouseButton::Left) {
    const auto [x, y] = KeyCentre(key);
    game.Mouse({Kind::Press, button, x, y});
  }
  void Release(int x, int y, MouseButton button = MouseButton::Left) {
    game.Mouse({Kind::Release, button, x, y});
  }
  void ReleaseOn(int key, MouseButton button = MouseButton::Left) {
    const auto [x, y] = KeyCentre(key);
    Release(x, y, button);
  }
  // One digit per key with key 1 leftmost, so "000010" means that key 5 alone is lit.
  std::string Lit() const {
    std::string lit;
    for (bool on : game.display().lit) lit += on ? '1' : '0';
    return lit;
  }
  std::string Available() const {
    std::string keys;
    for (bool on : game.display().keys.available) keys += on ? '1' : '0';
    return keys;
  }
  // Start, wait for the race, open the throttle.
  void IntoTheRace() {
    // RunThrough takes a point on the game's clock, not a duration. The countdown still runs at 60
    // * 33 = 1980 ms and is over by 2040 ms, so the race is on when this returns.
    game.ClickKey(5);
    game.RunThrough(60 * 34);
    game.ClickKey(2);
  }
  const Game& state() const { return game.game(); }
  HeadlessGame game;
};

TEST_F(KeysInARace, BeforeTheStartOnlyKeyFiveLightsAndActs) {
  for (int key : {1, 2, 3, 4, 6}) {
    Press(key);
    EXPECT_EQ(Lit(), "000000") << key;
    ReleaseOn(key);
  }
  // Key 2 opens the throttle, so the untouched value shows that its press and release above had no
  // effect, beyond leaving it dark.
  EXPECT_EQ(state().car.Throttle, kThrottleUntouched);
  Press(5);
  EXPECT_EQ(Lit(), "000010");
  EXPECT_FALSE(state().start.Counting) << "the action waits for the release";
  ReleaseOn(5);
  EXPECT_EQ(Lit(), "000000");
  EXPECT_TRUE(state().start.Counting);
  Press(5);
  EXPECT_EQ(Lit(), "000000") << "key 5 works once";
}

TEST_F(KeysInARace, AvailabilityOverAWholeRace) {
  EXPECT_EQ(Available(), "000010");
  game.ClickKey(5);
  EXPECT_EQ(Available(), "010000");
  game.RunThrough(60 * 33);
  EXPECT_EQ(Available(), "010000") << "countdown";
  game.RunThrough(60 * 34);
  EXPECT_EQ(Available(), "111101") << "the race starts";
  game.ClickKey(2);
  // The gear does not change, yet the click turns key 1 off: "111101" becomes "011101".
  game.ClickKey(1);  // neutral stays neutral
  EXPECT_EQ(Available(), "011101");
  for (int gear = 1; gear <= 6; ++gear) {
    game.ClickKey(3);
    // Time must pass between shifts so that the car gathers speed; adding to Now() makes the wait
    // relative.
    game.RunThrough(game.Now() + 1500);
  }
  EXPECT_EQ(state().car.Gear, 6);
  EXPECT_EQ(Available(), "110101") << "sixth gear, start line gone";
  game.ClickKey(6);
  EXPECT_EQ(Available(), "110000") << "a lane change under way";
  game.RunThrough(game.Now() + 45);
  EXPECT_EQ(Available(), "110101") << "back after the ninth step";
  game.RunThrough(game.Now() + 60'000);
  EXPECT_EQ(state().car.Dist, 2000);
  EXPECT_EQ(Available(), "000000") << "finished";
}

TEST_F(KeysInARace, AKeyHeldThroughTheFinishStillActsOnRelease) {
  IntoTheRace();
  for (int gear = 1; gear <= 5; ++gear) {
    game.ClickKey(3);
    game.RunThrough(game.Now() + 1500);
  }
  // Near the finish, before fifth gear's revolutions overheat.
  game.SetUp([](Game& g) { g.car.Dist = 1950; });
  // Pressed while key 3 is still available, so the key is captured before the finish turns it off.
  Press(3);
  game.RunThrough(game.Now() + 5000);
  // Without the finish having passed, the release below would be an ordinary one and prove
  // nothing.
  ASSERT_EQ(state().car.Dist, 2000);
  EXPECT_EQ(Lit(), "001000") << "still held";
  ReleaseOn(3);
  EXPECT_EQ(Lit(), "000000");
  EXPECT_EQ(state().car.Gear, 1) << "gear up from the finish's neutral";
  EXPECT_EQ(Available(), "100000") << "its action makes key 1 available, key 3 stays off";
}

TEST_F(KeysInARace, OtherButtonsLightWithoutActing) {
  IntoTheRace();
  Press(3, MouseButton::Right);
  EXPECT_EQ(Lit(), "001000");
  Release(5, 5, MouseButton::Right);  // away from every key
  EXPECT_EQ(Lit(), "001000") << "stays lit until a release over it";
  ReleaseOn(3, MouseButton::Middle);
  EXPECT_EQ(Lit(), "000000");
  // Neither the right press nor the middle release ran the gear-up action, although both were over
  // key 3.
  EXPECT_EQ(state().car.Gear, 0);
}

TEST_F(KeysInARace, ADoubleClickShiftsOnce) {
  IntoTheRace();
  const auto [x, y] = KeyCentre(3);
  game.Mouse({Kind::Press, MouseButton::Left, x, y});
  game.Mouse({Kind::Release, MouseButton::Left, x, y});
  game.Mouse({Kind::DoubleClick, MouseButton::Left, x, y});
  EXPECT_EQ(Lit(), "001000") << "the second press lights too";
  game.Mouse({Kind::Release, MouseButton::Left, x, y});
  // A second click would have given gear 2.
  EXPECT_EQ(state().car.Gear, 1);
  EXPECT_EQ(Lit(), "000000");
}

TEST_F(KeysInARace, AnUnavailableKeyPassesThePressToTheKeyBeneath) {
  IntoTheRace();
  game.ClickKey(3);
  game.RunThrough(game.Now() + 3000);  // moving: the start line goes, keys stay as set
  ASSERT_FALSE(state().start.Counting);
  game.ClickKey(1);  // back to neutral: key 1 off
  game.ClickKey(3);  // first gear again, key 1 on
  game.ClickKey(1);  // neutral, key 1 off
  // The press below needs key 1 off and key 4 on; otherwise key 1, lying on top, would take it.
  ASSERT_EQ(Available(), "011101");
  // In the strip where key 1 lies over key 4, key 4 answers. In neutral it
  // cannot change lane, so nothing else happens.
  game.Mouse({Kind::Press, MouseButton::Left, 40, 360});
  EXPECT_EQ(Lit(), "000100");
  game.Mouse({Kind::Release, MouseButton::Left, 40, 360});
  EXPECT_EQ(Lit(), "000000");
  EXPECT_EQ(state().road.Lane, 1);
}

}  // namespace
}  // namespace Unit1
