// The race tick over whole races on the virtual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/headless.h"
#include "race/keys.h"
#include "race/race_state.h"
#include "road/scene.h"

namespace Unit1 {
namespace {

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
  TickView Snapshot() const {
    return {game.form.Text(Control::Label6),
            game.form.Text(Control::Label1),
            game.form.Text(Control::Label2),
            game.form.Visible(Control::Label6),
            state.Race_On,
            state.Rpm};
  }
  // Clicks key 5 at 10 ms and runs `count` ticks after it.
  void StartAndRunTicks(int count) {
    game.AdvanceTo(10);
    game.ClickKey(5);
    game.RunThrough(60 * count);
  }
  std::string KeysAvailable() const {
    std::string keys;
    for (bool on : state.keys.available) keys += on ? '1' : '0';
    return keys;
  }
  HeadlessGame game;
  Game& state = game.game;
  std::vector<TickView> ticks;
};

TEST_F(Tick, BeforeTheStartKeyNothingChanges) {
  game.form.RecordWrites(true);
  game.RunThrough(30'000);
  EXPECT_EQ(ticks.size(), 500u);
  EXPECT_TRUE(game.form.Writes().empty());
  EXPECT_EQ(state.Countdown, 0);
  EXPECT_EQ(state.Rpm, 0);
  EXPECT_FALSE(state.Counting);
  EXPECT_EQ(KeysAvailable(), "000010");
}

TEST_F(Tick, StartKeyArmsTheCountdownOnce) {
  game.form.RecordWrites(true);
  game.ClickKey(5);
  EXPECT_TRUE(state.Counting);
  EXPECT_EQ(game.form.Writes(), (std::vector<std::string>{"Image14 shown", "Image10 on",
                                                          "Image15 off", "Image14 hidden"}));
  game.form.ClearWrites();
  game.ClickKey(5);
  EXPECT_TRUE(game.form.Writes().empty()) << "key 5 works once";
}

TEST_F(Tick, CountdownDigitAndTheRaceStartOnTheThirtyFourthTick) {
  StartAndRunTicks(35);
  ASSERT_EQ(ticks.size(), 35u);
  std::string digits;
  for (int i = 0; i < 34; ++i) digits += ticks[i].countdown;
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
  auto clock_of_race_tick = [&](int n) { return ticks[32 + n].clock; };
  const char* first[] = {"0:5",  "0:11", "0:17", "0:23", "0:29",
                         "0:35", "0:41", "0:47", "0:54", "0:60"};
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(clock_of_race_tick(n), first[n - 1]) << n;
  EXPECT_EQ(clock_of_race_tick(17), "1:2");
  EXPECT_EQ(clock_of_race_tick(76), "4:55");
  EXPECT_EQ(clock_of_race_tick(100), "5:99");
  EXPECT_EQ(clock_of_race_tick(101), "6:5");
}

TEST_F(Tick, StartLinePhaseRunsTheEngineTwicePerTick) {
  game.AdvanceTo(10);
  game.ClickKey(5);
  game.AdvanceTo(10 + 60 * 32 + 1);
  game.ClickKey(2);  // throttle open in neutral: +500 per run, and the car stays
  game.RunThrough(10 + 60 * 33);
  EXPECT_EQ(state.Rpm, 500);
  game.RunThrough(10 + 60 * 34);
  ASSERT_TRUE(state.Race_On);
  EXPECT_EQ(state.Rpm, 1500);
  EXPECT_EQ(game.form.Text(Control::Label2), "1500");
  game.RunThrough(10 + 60 * 35);
  EXPECT_EQ(state.Rpm, 2500);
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
  EXPECT_TRUE(state.Counting);
  EXPECT_EQ(state.Start_Line.Z1, 350);
  EXPECT_NEAR(state.Countdown, 400 * 0.12, 1e-9);
}

TEST_F(Tick, LaneKeysComeBackOnTheNextTickOfTheStartLinePhase) {
  StartAndRunTicks(34);
  game.ClickKey(3);
  game.ClickKey(6);
  EXPECT_EQ(KeysAvailable(), "111000");
  EXPECT_EQ(state.Lane, 2);
  game.RunThrough(60 * 35);
  EXPECT_EQ(KeysAvailable(), "111101");
}

TEST_F(Tick, DistanceBetween1900And2000OnlySetsFinishNear) {
  StartAndRunTicks(40);
  state.Counting = false;
  state.Dist = 1950;
  game.form.RecordWrites(true);
  game.RunThrough(60 * 41);
  EXPECT_TRUE(state.Finish_Near);
  EXPECT_TRUE(game.form.TimerEnabled(TimerId::Timer5));
  EXPECT_EQ(KeysAvailable(), "111101");
}

TEST_F(Tick, TheFinishComesInOneTick) {
  StartAndRunTicks(40);
  state.Counting = false;
  state.Gear = 6;
  state.Rpm = 8400;  // 302.4 km/h, about 5 m per tick
  state.Throttle = kThrottleClosed;
  state.Dist = 1997;
  state.Heat = 12;
  game.RunThrough(60 * 41);
  EXPECT_EQ(state.Dist, 2000);
  EXPECT_TRUE(state.Finish_Near);
  EXPECT_EQ(state.Speed, 0);
  EXPECT_EQ(state.Gear, 0);
  EXPECT_EQ(state.Rpm, 0);
  EXPECT_TRUE(state.Race_On);
  const HeadlessWindow& form = game.form;
  EXPECT_EQ(form.Text(Control::Edit4), "2000");
  EXPECT_EQ(form.Text(Control::Label7), "0 km/h");
  EXPECT_EQ(form.Text(Control::Label8), "0");
  EXPECT_EQ(form.Text(Control::Label2), "0");
  EXPECT_EQ(form.Text(Control::Label1), "0:47") << "the clock keeps the finishing tick";
  EXPECT_EQ(form.HeatPosition(), 9);
  EXPECT_FALSE(form.TimerEnabled(TimerId::Timer4));
  EXPECT_FALSE(form.TimerEnabled(TimerId::Timer5));
  EXPECT_TRUE(form.TimerEnabled(TimerId::Timer3));
  EXPECT_EQ(KeysAvailable(), "000000");
  const std::size_t ticks_at_finish = ticks.size();
  game.RunThrough(60 * 60);
  EXPECT_EQ(ticks.size(), ticks_at_finish) << "no tick after the finish";
  EXPECT_EQ(state.Finish_Line.Z1, 450);
}

TEST_F(Tick, BlownEngineStopsEverythingAfterOneMoreDashboardWrite) {
  game.AdvanceTo(10);
  game.ClickKey(5);
  game.ClickKey(2);  // revving in neutral, never moving
  game.form.RecordWrites(true);
  game.RunThrough(60 * 200);
  ASSERT_TRUE(state.Engine_Blown);
  EXPECT_GT(state.Heat, 250);
  const auto& writes = game.form.Writes();
  const auto stop = std::find(writes.begin(), writes.end(), "Timer5 off");
  ASSERT_NE(stop, writes.end());
  auto count_after_stop = [&](const std::string& prefix) {
    return std::count_if(stop, writes.end(),
                         [&](const std::string& w) { return w.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(count_after_stop("Label7 = "), 1);
  EXPECT_EQ(count_after_stop("Label8 = "), 1);
  EXPECT_EQ(count_after_stop("Edit4 = 0"), 1);
  EXPECT_EQ(count_after_stop("ProgressBar1 = " + std::to_string(state.Heat)), 1);
  EXPECT_EQ(count_after_stop("Label1 = "), 1) << "no tick after the one that blew";
  for (int k = 0; k < kTimerCount; ++k)
    EXPECT_FALSE(game.form.TimerEnabled(static_cast<TimerId>(k))) << k;
  EXPECT_EQ(game.form.Text(Control::Label5), "Blown engine!");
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
  EXPECT_EQ(state.Dist, 2000);
  EXPECT_FALSE(state.Engine_Blown);
  EXPECT_EQ(game.form.Text(Control::Edit4), "2000");
  EXPECT_EQ(game.form.BackdropTop(), -52);
  EXPECT_FALSE(state.Counting) << "the start line went out of view";
  EXPECT_GE(state.Start_Line.Z1, 450);
  EXPECT_LT(state.Start_Line.Z1, 500);
  EXPECT_EQ(state.Finish_Line.Z1, 450);
}

}  // namespace
}  // namespace Unit1
