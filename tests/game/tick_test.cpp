// The race tick over whole races on the virtual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/headless.h"
#include "race/keys.h"
#include "race/race_car.h"
#include "race/texts.h"
#include "road/scene.h"

namespace Unit1 {
namespace {

// Timer5 fires every 60 ms of virtual time, counted from 0, so tick k falls at 60 * k ms and its
// view is ticks[k - 1].
class Tick : public ::testing::Test {
 protected:
  Tick() {
    game.after_timer_event = [this](TimerId timer) {
      if (timer == TimerId::Timer5) ticks.push_back(Snapshot());
    };
  }
  struct TickView {
    std::string countdown, clock, revolutions;
    bool countdown_shown;
    bool race_on;
    double rpm;
  };
  // The values go in by position: a swap of two texts or of the two flags would still compile.
  TickView Snapshot() const {
    return {game.display().Label6.Str(),   game.display().Label1.Str(), game.display().Label2.Str(),
            game.display().Label6_Visible, state().start.Race_On,       state().car.Rpm};
  }
  // Clicks key 5 at 10 ms and runs `count` ticks after it.
  void StartAndRunTicks(int count) {
    game.AdvanceTo(10);
    game.ClickKey(5);
    // The click at 10 ms comes before the first tick at 60 ms, so exactly `count` ticks run after
    // it.
    game.RunThrough(60 * count);
  }
  // Character k stands for key k: "010000" means that only key 2 is available.
  std::string KeysAvailable() const {
    std::string keys;
    for (bool on : game.display().keys.available) keys += on ? '1' : '0';
    return keys;
  }
  HeadlessGame game;
  const Game& state() const { return game.game(); }
  std::vector<TickView> ticks;
};

TEST_F(Tick, BeforeTheStartKeyNothingChanges) {
  const Game before = state();
  game.RunThrough(30'000);
  EXPECT_EQ(ticks.size(), 500u);
  EXPECT_TRUE(state() == before);
  EXPECT_EQ(state().start.Countdown, 0);
  EXPECT_EQ(state().car.Rpm, 0);
  EXPECT_FALSE(state().start.Counting);
  EXPECT_EQ(KeysAvailable(), "000010");
}

TEST_F(Tick, StartKeyArmsTheCountdownOnce) {
  const Point at = KeyCentre(5);
  // Press and release are sent separately, since ClickKey would be over before the lit key could
  // be seen.
  game.Mouse({MouseEvent::Kind::Press, MouseButton::Left, at.x, at.y});
  EXPECT_TRUE(game.display().lit[4]) << "key 5 lit while pressed";
  game.Mouse({MouseEvent::Kind::Release, MouseButton::Left, at.x, at.y});
  EXPECT_TRUE(state().start.Counting);
  EXPECT_FALSE(game.display().lit[4]);
  EXPECT_EQ(KeysAvailable(), "010000");
  const Game armed = state();
  game.ClickKey(5);
  EXPECT_TRUE(state() == armed) << "key 5 works once";
}

TEST_F(Tick, CountdownDigitAndTheRaceStartOnTheThirtyFourthTick) {
  StartAndRunTicks(35);
  ASSERT_EQ(ticks.size(), 35u);
  std::string digits;
  for (int i = 0; i < 34; ++i) digits += ticks[i].countdown;
  // Countdown grows by 0.12 a tick and the digit is its whole part: tick 8 has 0.96 and shows 0,
  // tick 9 has 1.08 and shows 1, tick 34 has 4.08 and starts the race.
  EXPECT_EQ(digits, "0000000011111111222222223333333334");
  for (int i = 0; i < 33; ++i) {
    EXPECT_TRUE(ticks[i].countdown_shown) << i + 1;
    EXPECT_FALSE(ticks[i].race_on) << i + 1;
    EXPECT_EQ(ticks[i].clock, "0:0") << i + 1;
  }
  EXPECT_FALSE(ticks[33].countdown_shown);
  EXPECT_TRUE(ticks[33].race_on);
  EXPECT_EQ(ticks[33].clock, "0:5");
  EXPECT_EQ(KeysAvailable(), "111101");
}

TEST_F(Tick, RaceClockTexts) {
  StartAndRunTicks(33 + 101);  // a car at rest: the start-line phase goes on
  // The race starts on tick 34, so race tick n is tick 33 + n, at index 32 + n.
  auto clock_of_race_tick = [&](int n) { return ticks[32 + n].clock; };
  const char* first[] = {"0:5",  "0:11", "0:17", "0:23", "0:29",
                         "0:35", "0:41", "0:47", "0:54", "0:60"};
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(clock_of_race_tick(n), first[n - 1]) << n;
  // At 0.06 s a tick, race tick 17 stands at 1.02 s and reads 1:2, without a leading zero. Race
  // tick 100, nominally 6.00 s, reads 5:99: the text can sit one hundredth low.
  EXPECT_EQ(clock_of_race_tick(17), "1:2");
  EXPECT_EQ(clock_of_race_tick(76), "4:55");
  EXPECT_EQ(clock_of_race_tick(100), "5:99");
  EXPECT_EQ(clock_of_race_tick(101), "6:5");
}

TEST_F(Tick, StartLinePhaseRunsTheEngineTwicePerTick) {
  game.AdvanceTo(10);
  game.ClickKey(5);
  // Tick 32 is at 1920 ms and tick 33 at 1980, so the click at 1931 opens the throttle for one
  // countdown tick, worth 500. Tick 34 starts the race and runs the engine twice: 500 + 2 * 500 =
  // 1500.
  game.AdvanceTo(10 + 60 * 32 + 1);
  game.ClickKey(2);  // throttle open in neutral: +500 per run, and the car stays
  game.RunThrough(10 + 60 * 33);
  EXPECT_EQ(state().car.Rpm, 500);
  game.RunThrough(10 + 60 * 34);
  ASSERT_TRUE(state().start.Race_On);
  EXPECT_EQ(state().car.Rpm, 1500);
  EXPECT_EQ(game.display().Label2.Str(), "1500");
  game.RunThrough(10 + 60 * 35);
  EXPECT_EQ(state().car.Rpm, 2500);
}

TEST_F(Tick, CarAtRestStaysInTheStartLinePhaseAndKeysComeBack) {
  StartAndRunTicks(40);
  game.ClickKey(3);  // first gear: key 1 on, and at rest nothing moves
  game.ClickKey(1);  // back to neutral: key 1 off
  game.ClickKey(6);  // in neutral: no lane change
  EXPECT_EQ(KeysAvailable(), "011101");
  game.RunThrough(60 * 41);
  EXPECT_EQ(KeysAvailable(), "111101");
  game.RunThrough(60 * 400);
  EXPECT_TRUE(state().start.Counting);
  EXPECT_EQ(state().road.Start_Line.Z1, 350);
  // Countdown keeps growing after the race has begun, for as long as this phase lasts; 400
  // additions of 0.12 gather rounding error, hence the tolerance.
  EXPECT_NEAR(state().start.Countdown, 400 * 0.12, 1e-9);
}

TEST_F(Tick, LaneKeysComeBackOnTheNextTickOfTheStartLinePhase) {
  StartAndRunTicks(34);
  game.ClickKey(3);
  game.ClickKey(6);
  // The lane change has switched both lane keys, 4 and 6, off until the next tick.
  EXPECT_EQ(KeysAvailable(), "111000");
  EXPECT_EQ(state().road.Lane, 2);
  game.RunThrough(60 * 35);
  EXPECT_EQ(KeysAvailable(), "111101");
}

TEST_F(Tick, DistanceBetween1900And2000OnlySetsFinishNear) {
  StartAndRunTicks(40);
  game.SetUp([](Game& g) {
    // With Counting off the tick takes the race step instead of the start-line phase; the car is
    // at rest, so it stays at 1950.
    g.start.Counting = false;
    g.car.Dist = 1950;
  });
  game.RunThrough(60 * 41);
  EXPECT_TRUE(state().start.Finish_Near);
  EXPECT_TRUE(game.display().TimerOn(TimerId::Timer5));
  EXPECT_EQ(KeysAvailable(), "111101");
}

TEST_F(Tick, TheFinishComesInOneTick) {
  StartAndRunTicks(40);
  game.SetUp([](Game& g) {
    g.start.Counting = false;
    g.car.Gear = 6;
    g.car.Rpm = 8400;  // 302.4 km/h, about 5 m per tick
    g.car.Throttle = kThrottleClosed;
    // 302.4 km/h is 84 m/s, about 5.04 m in 60 ms: the car would pass 2000, so the exact 2000
    // below shows that the distance is capped.
    g.car.Dist = 1997;
    g.car.Heat = 12;
  });
  game.RunThrough(60 * 41);
  EXPECT_EQ(state().car.Dist, 2000);
  EXPECT_TRUE(state().start.Finish_Near);
  EXPECT_EQ(state().car.Speed, 0);
  EXPECT_EQ(state().car.Gear, 0);
  EXPECT_EQ(state().car.Rpm, 0);
  EXPECT_TRUE(state().start.Race_On);
  const Display& form = game.display();
  EXPECT_EQ(form.Edit4.Str(), "2000");
  EXPECT_EQ(form.Label7.Str(), "0 km/h");
  EXPECT_EQ(form.Label8.Str(), "0");
  EXPECT_EQ(form.Label2.Str(), "0");
  EXPECT_EQ(form.Label1.Str(), "0:47") << "the clock keeps the finishing tick";
  EXPECT_EQ(form.ProgressBar1_Position, 9);
  EXPECT_FALSE(form.TimerOn(TimerId::Timer4));
  EXPECT_FALSE(form.TimerOn(TimerId::Timer5));
  // Timer3 outlives the race tick: the finish line still has to reach 450 after Timer5 has
  // stopped.
  EXPECT_TRUE(form.TimerOn(TimerId::Timer3));
  EXPECT_EQ(KeysAvailable(), "000000");
  const std::size_t ticks_at_finish = ticks.size();
  game.RunThrough(60 * 60);
  EXPECT_EQ(ticks.size(), ticks_at_finish) << "no tick after the finish";
  EXPECT_EQ(state().road.Finish_Line.Z1, 450);
}

TEST_F(Tick, BlownEngineStopsEverythingAfterOneMoreDashboardWrite) {
  game.AdvanceTo(10);
  game.ClickKey(5);
  game.ClickKey(2);  // revving in neutral, never moving
  std::vector<Display> shown;
  game.after_timer_event = [&](TimerId timer) {
    if (timer == TimerId::Timer5) shown.push_back(game.display());
  };
  game.RunThrough(60 * 200);
  ASSERT_TRUE(state().car.Engine_Blown);
  EXPECT_GT(state().car.Heat, 250);
  // The tick that blew is the last, and it still wrote the dashboard.
  ASSERT_GE(shown.size(), 2u);
  // These references point into `shown` and hold only while nothing more is added to it, so they
  // are taken after the run.
  const Display& last = shown.back();
  const Display& before = shown[shown.size() - 2];
  EXPECT_EQ(before.Label5.Str(), "") << "blew before the last tick";
  EXPECT_EQ(last.Label5.Str(), "Blown engine!");
  EXPECT_EQ(last.Label2.Str(), NumberText(state().car.Rpm));
  EXPECT_EQ(last.Label1.Str(), ClockText(state().start.Race_Time));
  EXPECT_NE(last.Label1, before.Label1);
  EXPECT_EQ(last.ProgressBar1_Position, state().car.Heat);
  for (int k = 0; k < kTimerCount; ++k) EXPECT_FALSE(last.timers[k]) << k;
  EXPECT_TRUE(game.display() == last) << "nothing changed after the tick that blew";
  EXPECT_EQ(KeysAvailable(), "111101") << "the engine failure changes no key";
}

TEST_F(Tick, AWholeRaceReachesTheFinish) {
  game.AdvanceTo(10);
  game.ClickKey(5);
  game.AdvanceTo(2100);
  game.ClickKey(2);
  for (int gear = 1; gear <= 6; ++gear) {
    game.AdvanceTo(2200 + 1000 * gear);
    game.ClickKey(3);
  }
  game.RunThrough(120'000);
  EXPECT_EQ(state().car.Dist, 2000);
  EXPECT_FALSE(state().car.Engine_Blown);
  EXPECT_EQ(game.display().Edit4.Str(), "2000");
  EXPECT_EQ(game.display().Image18_Top, -52);
  EXPECT_FALSE(state().start.Counting) << "the start line went out of view";
  EXPECT_GE(state().road.Start_Line.Z1, 450);
  // The start line may overshoot 450 by less than 50, while the finish line ends at exactly 450.
  EXPECT_LT(state().road.Start_Line.Z1, 500);
  EXPECT_EQ(state().road.Finish_Line.Z1, 450);
}

// One race step on a game set up by hand: what it shows of the car.
class RaceStep : public ::testing::Test {
 protected:
  // FormCreate leaves Counting off, so with Race_On set by hand a direct call of Timer5Timer takes
  // the race step at once, with no countdown or virtual clock.
  RaceStep() {
    game.FormCreate();
    game.start.Race_On = true;
  }
  Game game;
};

TEST_F(RaceStep, BlownInsideTheStepShowsTheMessageAndKeepsTheCentreLineStill) {
  game.car.Throttle = kThrottleOpen;
  game.car.Gear = 5;
  game.car.Rpm = 9500;  // + 50 in fifth gear: 9550, still heating
  game.car.Heat = 249;
  // Off beforehand, so the check of all timers also shows that this step did not turn Timer4 on,
  // although the car moved.
  game.display.SetTimer(TimerId::Timer4, false);
  game.Timer5Timer();
  EXPECT_EQ(game.display.Label5.Str(), "Blown engine!");
  EXPECT_NEAR(game.car.Speed, 286.5, 1e-9) << "the car still moved once";
  for (int k = 0; k < kTimerCount; ++k) EXPECT_FALSE(game.display.timers[k]) << k;
}

TEST_F(RaceStep, TheCentreLineRunsWhileTheCarMoves) {
  game.car.Gear = 6;
  game.car.Rpm = 8500;
  game.display.SetTimer(TimerId::Timer4, false);
  game.Timer5Timer();
  EXPECT_EQ(game.car.Speed, 306);
  EXPECT_TRUE(game.display.TimerOn(TimerId::Timer4));

  game.car.Throttle = kThrottleClosed;
  game.car.Rpm = 50;
  game.Timer5Timer();
  EXPECT_EQ(game.car.Speed, 0);
  EXPECT_FALSE(game.display.TimerOn(TimerId::Timer4));
}

struct BackdropCase {
  double dist_before;
  int top;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BackdropCase; otherwise a failing case is printed as raw bytes.
void PrintTo(const BackdropCase& c, std::ostream* os) {
  *os << c.dist_before << " m";
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the one in RaceStep.
class Backdrop : public RaceStep, public ::testing::WithParamInterface<BackdropCase> {};

TEST_P(Backdrop, RisesOnePixelPerFull100Metres) {
  game.car.Dist = GetParam().dist_before;
  game.Timer5Timer();  // at Speed 0 the distance stays
  // The top is -32 less the number of full hundreds: 1999.99 m has 19 and gives -51, 2000 m has 20
  // and gives -52.
  EXPECT_EQ(game.display.Image18_Top, GetParam().top);
}

INSTANTIATE_TEST_SUITE_P(Distance, Backdrop,
                         ::testing::Values(BackdropCase{0, -32}, BackdropCase{99.999, -32},
                                           BackdropCase{100, -33}, BackdropCase{1999.99, -51},
                                           BackdropCase{2000, -52}));

}  // namespace
}  // namespace Unit1
