// The keypad's mouse routing as a table of presses, releases and buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/keypad.h"

namespace Unit1 {
namespace {

using Kind = MouseEvent::Kind;
using Keys = std::array<bool, kKeyCount>;

// Checks the routing alone, without a game: each test hands mouse events and a set of available
// keys to a router and compares the handler calls that come back, written as short text. The table
// covers which key takes a press where rectangles overlap. The later tests send sequences to one
// router, because the key captured by a left press is state that lasts until the left release and
// decides who gets it.
constexpr Keys kAll = {true, true, true, true, true, true};

// Keys are numbered from 1 but stored from 0, so Only({1, 4}) sets elements 0 and 3 and leaves the
// rest false. Numbers must stay within 1 to 6.
Keys Only(std::initializer_list<int> keys) {
  Keys on{};
  for (int key : keys) on[key - 1] = true;
  return on;
}

// "P3" press of key 3, "C3" click, "R3" release.
std::string Calls(const std::vector<KeyCall>& calls) {
  std::string text;
  for (const KeyCall& call : calls) {
    if (!text.empty()) text += ' ';
    // The handler's numeric value picks the letter, so this string must keep the order of the
    // enum: press, click, release.
    text += "PCR"[static_cast<int>(call.handler)];
    text += std::to_string(call.key);
  }
  return text;
}

struct PressCase {
  const char* name;
  int x, y;
  Keys available;
  int key;  // that takes the press, 0 for none
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name when a test fails,
// so it must stay in the namespace of PressCase.
void PrintTo(const PressCase& c, std::ostream* os) {
  *os << c.name;
}

class PressGoesTo : public ::testing::TestWithParam<PressCase> {};

TEST_P(PressGoesTo, TheTopmostAvailableHotArea) {
  const PressCase& c = GetParam();
  // The lookup and the router are checked against the same expected key, so the two cannot drift
  // apart. Key 0 means that no call is expected.
  EXPECT_EQ(KeyAt(c.x, c.y, c.available), c.key);
  KeypadRouter router;
  const auto calls = router.Route({Kind::Press, MouseButton::Left, c.x, c.y}, c.available);
  EXPECT_EQ(Calls(calls), c.key ? "P" + std::to_string(c.key) : "");
}

// The points sit on the edges of the overlaps. Key 1 starts at y 329 and is 37 high, so its last
// row is 365 and y 366 belongs to key 4 alone. Likewise key 3 spans x 133 to 188, which puts x 189
// outside it.
INSTANTIATE_TEST_SUITE_P(Strips, PressGoesTo,
                         ::testing::Values(
                             // Key 1 lies over key 4 at x 18..75, y 355..365.
                             PressCase{"Key1OverKey4BothOn", 18, 355, Only({1, 4}), 1},
                             PressCase{"Key1OverKey4OnlyKey1", 75, 365, Only({1}), 1},
                             PressCase{"Key1OffReachesKey4", 40, 360, Only({4}), 4},
                             PressCase{"Key1OverKey4BothOff", 40, 360, Only({2, 3, 5, 6}), 0},
                             PressCase{"BelowTheStripIsKey4Only", 40, 366, kAll, 4},
                             // Key 3 lies over key 6 at x 133..188, y 355..364.
                             PressCase{"Key3OverKey6BothOn", 133, 355, Only({3, 6}), 3},
                             PressCase{"Key3OverKey6OnlyKey3", 188, 364, Only({3}), 3},
                             PressCase{"Key3OffReachesKey6", 160, 360, Only({6}), 6},
                             PressCase{"Key3OverKey6BothOff", 160, 360, Only({1, 2, 4, 5}), 0},
                             PressCase{"BelowTheStripIsKey6Only", 160, 365, kAll, 6},
                             // Slivers: key 2 lies lowest of all.
                             PressCase{"Key2UnderKey1Sliver", 75, 345, kAll, 1},
                             PressCase{"Key2WhereKey1IsOff", 75, 345, Only({2}), 2},
                             PressCase{"Key5TopRowBelowKey2", 100, 366, Only({2, 5}), 5},
                             PressCase{"OutsideEveryKey", 5, 5, kAll, 0},
                             PressCase{"RightOfKey3", 189, 340, kAll, 0}),
                         [](const auto& info) { return info.param.name; });

TEST(Router, ClickRunsOnLeftReleaseInsideThenTheRelease) {
  KeypadRouter router;
  EXPECT_EQ(Calls(router.Route({Kind::Press, MouseButton::Left, 100, 380}, kAll)), "P5");
  EXPECT_EQ(router.CapturedKey(), 5);
  // This is the last pixel inside key 5: 77 + 56 - 1 = 132 across and 366 + 29 - 1 = 394 down. The
  // click must come before the release in the list.
  EXPECT_EQ(Calls(router.Route({Kind::Release, MouseButton::Left, 132, 394}, kAll)), "C5 R5");
  EXPECT_EQ(router.CapturedKey(), 0);
}

TEST(Router, ReleaseOutsideDarkensWithoutAClick) {
  KeypadRouter router;
  router.Route({Kind::Press, MouseButton::Left, 100, 380}, kAll);
  // One pixel beyond the right edge of key 5. The captured key still gets its release, so it does
  // not stay lit, but no click.
  EXPECT_EQ(Calls(router.Route({Kind::Release, MouseButton::Left, 133, 380}, kAll)), "R5");
}

TEST(Router, CaptureHoldsThroughAnAvailabilityChange) {
  KeypadRouter router;
  router.Route({Kind::Press, MouseButton::Left, 160, 340}, kAll);
  // The finish makes key 3 unavailable while it is held.
  const Keys after_finish = Only({5});
  // The capture, not the present availability, decides who gets a left release; key 3 is no longer
  // in the set and still clicks.
  EXPECT_EQ(Calls(router.Route({Kind::Release, MouseButton::Left, 160, 340}, after_finish)),
            "C3 R3");
  EXPECT_EQ(Calls(router.Route({Kind::Release, MouseButton::Left, 160, 340}, after_finish)), "")
      << "a release with nothing captured reaches no key";
}

TEST(Router, PressOutsideEveryKeyCapturesForNoKey) {
  KeypadRouter router;
  EXPECT_EQ(Calls(router.Route({Kind::Press, MouseButton::Left, 5, 5}, kAll)), "");
  // The point lies on key 5, but a left release goes only to a captured key, and the press
  // captured none.
  EXPECT_EQ(Calls(router.Route({Kind::Release, MouseButton::Left, 100, 380}, kAll)), "");
}

TEST(Router, DoubleClickSecondPressLightsButDoesNotClick) {
  KeypadRouter router;
  std::string calls;
  for (const MouseEvent& e : {MouseEvent{Kind::Press, MouseButton::Left, 160, 340},
                              MouseEvent{Kind::Release, MouseButton::Left, 160, 340},
                              MouseEvent{Kind::DoubleClick, MouseButton::Left, 160, 340},
                              MouseEvent{Kind::Release, MouseButton::Left, 160, 340}})
    calls += Calls(router.Route(e, kAll)) + "|";
  // Each event's calls end with a bar, so an event that called nothing would still show. The
  // second release gives R3 without C3: one click for the whole double click.
  EXPECT_EQ(calls, "P3|C3 R3|P3|R3|");
}

TEST(Router, OtherButtonsNeitherClickNorCapture) {
  for (MouseButton button : {MouseButton::Right, MouseButton::Middle}) {
    KeypadRouter router;
    EXPECT_EQ(Calls(router.Route({Kind::Press, button, 160, 340}, kAll)), "P3");
    EXPECT_EQ(router.CapturedKey(), 0);
    EXPECT_EQ(Calls(router.Route({Kind::Release, button, 160, 340}, kAll)), "R3");
    // Released elsewhere: whatever lies there now takes the release.
    router.Route({Kind::Press, button, 160, 340}, kAll);
    EXPECT_EQ(Calls(router.Route({Kind::Release, button, 5, 5}, kAll)), "");
    // With no capture, the release goes to the key under the pointer, here key 5, although the
    // press was on key 3.
    EXPECT_EQ(Calls(router.Route({Kind::Release, button, 100, 380}, kAll)), "R5");
    EXPECT_EQ(Calls(router.Route({Kind::DoubleClick, button, 100, 380}, kAll)), "P5");
  }
}

TEST(Router, ARightReleaseDoesNotEndALeftCapture) {
  KeypadRouter router;
  router.Route({Kind::Press, MouseButton::Left, 100, 380}, kAll);
  router.Route({Kind::Press, MouseButton::Right, 160, 340}, kAll);
  EXPECT_EQ(Calls(router.Route({Kind::Release, MouseButton::Right, 160, 340}, kAll)), "R3");
  // Key 5 is still captured after a whole right press and release over key 3, so it clicks as
  // usual.
  EXPECT_EQ(Calls(router.Route({Kind::Release, MouseButton::Left, 100, 380}, kAll)), "C5 R5");
}

}  // namespace
}  // namespace Unit1
