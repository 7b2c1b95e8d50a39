// The game's contracts, asserted where assertions are checked: the
// sanitized build.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "game/game.h"
#include "game/headless.h"
#include "game/keypad.h"

namespace Unit1 {
namespace {

// Death tests for the game's rules: each one breaks a rule and expects an assertion to end the
// process with a matching message. GoogleTest runs the statement inside EXPECT_DEATH in a child
// process, so the objects here stay as they were and later lines go on using them. Single-rule
// tests come first; then a table of changes is applied, one per test, to a game played to a known
// state, and the next timer event has to report it.
TEST(TextDeathTest, ACaptionLongerThanItHoldsIsAFault) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are off in this build";
#else
  // Parentheses matter: in braces the count and the '9' would be taken as a list of characters.
  const std::string fits(Text::kCapacity, '9');
  EXPECT_EQ(Text(fits).View(), fits);
  const std::string longer = fits + "9";
  // Braces again matter: Text(longer) as a statement would declare a variable named longer instead
  // of building a Text from it.
  EXPECT_DEATH(Text{longer}, "kCapacity");
#endif
}

TEST(GameDeathTest, RedrawsTheRoadWithItsStartOrFinishLineOnly) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are off in this build";
#else
  Game game;
  game.FormCreate();
  game.Redraw_Road(game.road.Finish_Line);
  EXPECT_EQ(game.display.road.last, game.road.Finish_Line);
  // Equal to Start_Line in value but a different object, so the check has to go by identity.
  const TLine3D copy = game.road.Start_Line;
  EXPECT_DEATH(game.Redraw_Road(copy), "Start_Line");
#endif
}

TEST(KeypadDeathTest, KeysAreOneToSix) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are off in this build";
#else
  // Keys count from 1 and the table from 0: key 1 is entry 0, key 6 entry 5.
  EXPECT_EQ(KeyCentre(1).x, kHotAreaRect[0].left + kHotAreaRect[0].width / 2);
  EXPECT_EQ(KeyCentre(6).y, kHotAreaRect[5].top + kHotAreaRect[5].height / 2);
  // Taken from a variable, as a key number from a script would be.
  for (volatile int key : {0, 7}) EXPECT_DEATH(KeyCentre(key), "key 1 to 6") << key;
  HeadlessGame play;
  EXPECT_DEATH(play.ClickKey(-1), "key 1 to 6");
#endif
}

TEST(ClockDeathTest, TimeNeverGoesBack) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are off in this build";
#else
  HeadlessGame play;
  play.AdvanceTo(10);
  // The same millisecond again is allowed; only an earlier one is a fault.
  play.AdvanceTo(10);
  // Millisecond 9's events have all fired; 10's have not.
  play.RunThrough(9);
  // The failed call happened in the child, so here the clock still stands at 10.
  EXPECT_DEATH(play.AdvanceTo(9), "time never goes back");
  EXPECT_DEATH(play.RunThrough(8), "time never goes back");
  play.RunThrough(10);
  EXPECT_DEATH(play.RunThrough(9), "time never goes back");
#endif
}

// A game put out of its rules by other means than events, and what the next
// event says of it.
struct InsaneCase {
  const char* name;
  bool racing;  // from the race on, or else before the start
  std::function<void(Game&)> change;
  // A regular expression searched for in what the dying child writes to stderr, so part of the
  // assertion's text is enough.
  const char* message;
};

// The change, and the display's phase moved along with it.
std::function<void(Game&)> InPhase(RacePhase phase, std::function<void(Game&)> change) {
  return [phase, change](Game& g) {
    change(g);
    // Without this the phase rule would fail first: a blown engine alone gives "racing: on, short
    // of the finish, the engine whole", but with the phase at Blown the check gets as far as "no
    // timer after a blown engine".
    g.display.phase = phase;
  };
}

// GoogleTest finds this by argument type and names the case in failure messages instead of dumping
// its bytes.
void PrintTo(const InsaneCase& c, std::ostream* out) {
  *out << c.name;
}

class InsaneGameDeathTest : public ::testing::TestWithParam<InsaneCase> {};

TEST_P(InsaneGameDeathTest, FailsAtTheNextEvent) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are off in this build";
#else
  HeadlessGame play;
  if (GetParam().racing) {
    // Started, in first gear with the throttle open.
    play.ClickKey(5);
    // The race goes on only after the countdown, so time is run in 60 ms steps until it does; the
    // times passed only rise, as RunThrough demands.
    for (std::int64_t ms = 60; !play.game().start.Race_On; ms += 60) play.RunThrough(ms);
    // Out of neutral, where key 1 is rightly off; otherwise GearDownGoneInGear would break
    // nothing.
    play.ClickKey(3);
    play.ClickKey(2);
  }
  // The game as it stands passes; Timer1 has no work at rest and changes
  // nothing, so what fails is the change alone.
  play.Fire(TimerId::Timer1);
  // Runs in the test's own process, so the broken state must not be checked until the Fire below.
  play.SetUp(GetParam().change);
  EXPECT_DEATH(play.Fire(TimerId::Timer1), GetParam().message);
#endif
}

// The lambda at the end makes each case's name part of its test's name, so names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Contracts, InsaneGameDeathTest,
    ::testing::Values(
        InsaneCase{"LaneBeyondTheRoad", true, [](Game& g) { g.road.Lane = 5; }, "Lane 1 to 4"},
        InsaneCase{"SlideBeyondItsEnd", true, [](Game& g) { g.road.Lane_Shift = -12; },
                   "Lane_Shift"},
        InsaneCase{"SeventhGear", true, [](Game& g) { g.car.Gear = 7; }, "Gear a whole number"},
        InsaneCase{"HalfAGear", true, [](Game& g) { g.car.Gear = 1.5; }, "Gear a whole number"},
        InsaneCase{"OneLaneKeyWithoutTheOther", true,
                   [](Game& g) { g.display.keys.SetAvailable(6, false); }, "keys 4 and 6"},
        InsaneCase{"GearDownGoneInGear", true,
                   [](Game& g) { g.display.keys.SetAvailable(1, false); }, "key 1 off in neutral"},
        InsaneCase{"GearUpGoneBelowSixth", true,
                   [](Game& g) { g.display.keys.SetAvailable(3, false); }, "key 3 off in sixth"},
        InsaneCase{"StartKeyWhileRacing", true,
                   [](Game& g) { g.display.keys.SetAvailable(5, true); }, "key 5 once only"},
        InsaneCase{"ThrottleKeyGoneBeforeTheFinish", true,
                   [](Game& g) { g.display.keys.SetAvailable(2, false); }, "key 2 until"},
        InsaneCase{"ThrottleKeyAfterTheFinish", true,
                   InPhase(RacePhase::Finished, [](Game& g) { g.car.Dist = kRaceMetres; }),
                   "key 2 gone at the finish"},
        InsaneCase{"TimersAfterABlownEngine", true,
                   InPhase(RacePhase::Blown, [](Game& g) { g.car.Engine_Blown = true; }),
                   "no timer after a blown engine"},
        InsaneCase{"FinishedShortOfTheFinish", true,
                   [](Game& g) { g.display.phase = RacePhase::Finished; }, "finished: on, at"},
        InsaneCase{"RacingWithABlownEngine", true, [](Game& g) { g.car.Engine_Blown = true; },
                   "racing: on, short of the finish, the engine whole"},
        InsaneCase{"RacingBeforeTheStart", false,
                   [](Game& g) { g.display.phase = RacePhase::Racing; }, "racing: on"},
        InsaneCase{"ThrottleKeyBeforeTheStart", false,
                   [](Game& g) { g.display.keys.SetAvailable(2, true); },
                   "before the start: key 5 only"},
        InsaneCase{"StartKeyWhileCounting", false,
                   InPhase(RacePhase::Counting, [](Game& g) { g.start.Counting = true; }),
                   "counting: key 2 only"},
        InsaneCase{"ArmedButNotStarted", false, [](Game& g) { g.start.Counting = true; },
                   "not started: nothing armed"},
        InsaneCase{"InGearBeforeTheStart", false,
                   [](Game& g) {
                     // Key 1 comes on along with the gear, so the two agree and only the rule of
                     // starting in neutral is broken.
                     g.car.Gear = 1;
                     g.display.keys.SetAvailable(1, true);
                   },
                   "neutral in lane 1"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace Unit1
