// Lane changes, the centre line, the start line and the finish line, as the
// game's handlers move the road and repaint it.

#include <gtest/gtest.h>

#include "game/game.h"
#include "road/road.h"
#include "road/scene.h"

namespace Unit1 {
namespace {

// Drives a whole Game by calling its click and timer handlers directly, so each test decides how
// many steps run and in what order, with no real clock.
class Animations : public ::testing::Test {
 protected:
  void SetUp() override {
    state.FormCreate();
    state.car.Gear = 1;
    // As in a race: the lane keys are available, so that taking them away
    // shows.
    state.display.keys.OnCountdownReached();
  }
  // The road's sideways offset, from the left edge's far end.
  double Offset() const { return state.road.Left_Edge.X1 + 25; }
  void Steps(void (Game::*timer)(), int count) {
    for (int i = 0; i < count; ++i) (state.*timer)();
  }
  // Runs a handler that must change nothing at all.
  void ExpectNoChange(void (Game::*handler)(), const char* what) {
    const Game before = state;
    (state.*handler)();
    EXPECT_TRUE(state == before) << what;
  }
  // The road as the window shows it after the latest repaint.
  RoadCanvas Picture() const {
    // Painted from the frame the display holds, not from state.road, so a line that moved without
    // a repaint still shows at its old place.
    RoadCanvas canvas;
    PaintRoad(state.display.road, canvas);
    return canvas;
  }
  Game state;
};

TEST_F(Animations, FormCreatePaintsTheFirstFrameOnce) {
  Road road;
  road.InitSceneLines();
  EXPECT_EQ(state.display.road_paints, 1u);
  EXPECT_EQ(state.display.road, road.Frame(road.Start_Line));
}

TEST_F(Animations, LaneKeysThatCannotChangeLaneDoNothing) {
  ExpectNoChange(&Game::Image13Click, "lane 1, no lane to the left");
  state.road.Lane = 4;
  ExpectNoChange(&Game::Image17Click, "lane 4, no lane to the right");
  // From lane 2 both directions are open, which leaves neutral as the only reason to refuse.
  state.road.Lane = 2;
  state.car.Gear = 0;
  ExpectNoChange(&Game::Image13Click, "neutral, to the left");
  ExpectNoChange(&Game::Image17Click, "neutral, to the right");
  EXPECT_EQ(state.road.Lane_Shift, 0);
}

// The click changes Lane at once and the timer then slides the road: ten steps of 5 units make the
// 50 between lanes. The car and the lane keys return one step before the road arrives, and a
// finished slide leaves Lane_Shift at 11.
TEST_F(Animations, ALaneChangePaintsTenFramesAndRestoresTheCarOnTheNinth) {
  Display expected = state.display;
  expected.keys.SetAvailable(4, false);
  expected.keys.SetAvailable(6, false);
  expected.Image2_Visible = false;
  expected.Image4_Visible = true;
  state.Image17Click();
  EXPECT_TRUE(state.display == expected) << "keys 4 and 6 off, the car turned right, nothing else";
  EXPECT_EQ(state.road.Lane, 2);
  const std::uint32_t frames_before = state.display.road_paints;
  for (int step = 1; step <= 10; ++step) {
    state.Timer1Timer();  // the other direction's timer does nothing meanwhile
    state.Timer2Timer();
    EXPECT_EQ(state.road.Left_Edge.X1, -25 - 5 * step);
    EXPECT_EQ(state.road.Start_Line.X2, 175 - 5 * step);
    EXPECT_EQ(state.display.Image2_Visible, step >= 9) << step;
    EXPECT_EQ(state.display.Image4_Visible, step < 9) << step;
    EXPECT_EQ(state.display.keys[4], step >= 9) << step;
  }
  EXPECT_EQ(state.display.road_paints - frames_before, 10u);
  EXPECT_EQ(state.road.Lane_Shift, 11);
  EXPECT_EQ(state.road.Horizon.X1, -500) << "the horizon never moves";
  for (int i = 0; i < 5; ++i) ExpectNoChange(&Game::Timer2Timer, "a slide at rest paints nothing");
}

// A slide moves the road relative to where it is. Nine left steps bring -50 to -5, the new click
// drops the tenth, and ten right steps end at -55. The last two of the 12 calls move nothing.
TEST_F(Animations, AClickBetweenTheNinthAndTenthStepCutsTheSlide) {
  state.Image17Click();
  Steps(&Game::Timer2Timer, 10);
  ASSERT_EQ(Offset(), -50) << "in lane 2";
  state.Image13Click();
  Steps(&Game::Timer1Timer, 9);  // keys are back after the ninth step
  state.Image17Click();
  Steps(&Game::Timer2Timer, 12);
  EXPECT_EQ(state.road.Lane, 2);
  EXPECT_EQ(Offset(), -55) << "5 units left of lane 2";
}

// Four steps move -100 to -80, then the second click starts ten new ones, ending at -30. The six
// steps left of the first slide are lost, though Lane has gone down by two.
TEST_F(Animations, ASecondClickMidSlideStartsAFullSlideFromWhereTheRoadIs) {
  state.road.Lane = 3;
  state.road.Left_Edge.X1 = -125;  // only the offset matters here
  state.Image13Click();
  Steps(&Game::Timer1Timer, 4);
  state.Image13Click();  // possible in the start-line phase, where keys come back
  Steps(&Game::Timer1Timer, 12);
  EXPECT_EQ(state.road.Lane, 1);
  EXPECT_EQ(Offset(), -100 + 70);
}

// A slide hides only its own turned car, on its ninth step. The left slide stops after three, so
// nothing hides Image3 when the right slide brings Image2 back.
TEST_F(Animations, ATurnedCarInterruptedByTheOtherDirectionStaysBeneath) {
  state.road.Lane = 2;
  state.Image13Click();
  Steps(&Game::Timer1Timer, 3);
  state.Image17Click();
  Steps(&Game::Timer2Timer, 10);
  EXPECT_TRUE(state.display.Image2_Visible);
  EXPECT_TRUE(state.display.Image3_Visible) << "left-turned car stays beneath the straight one";
  EXPECT_FALSE(state.display.Image4_Visible);
}

TEST_F(Animations, CentreLineMovesOnlyWhileRacingAtSpeed) {
  ExpectNoChange(&Game::Timer4Timer, "before the race");
  state.start.Race_On = true;
  ExpectNoChange(&Game::Timer4Timer, "at a standstill");
  state.car.Speed = 1;
  state.Timer4Timer();
  EXPECT_EQ(state.road.Centre_Line.Z1, 50);
  EXPECT_EQ(Picture().Pixel(85, 72), kYellow) << "the far end now starts at depth 50";
  state.Timer4Timer();
  EXPECT_EQ(state.road.Centre_Line.Z1, -450);
  // One paint from FormCreate and one for each of the two moves; the refused calls add none.
  EXPECT_EQ(state.display.road_paints, 3u);
}

// As Dist grows the line comes nearer, so it sits lower and spans more columns: 27 on row 68 at
// 1900.06, 87 on row 90 at 1990.
struct FinishCase {
  double dist;
  int row;
  int first_column, last_column;  // yellow on that row
};

void PrintTo(const FinishCase& c, std::ostream* os) {
  *os << c.dist << " m";
}

class FinishApproach : public Animations, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(FinishApproach, PaintsTheFinishLineWhereTheDistancePutsIt) {
  const FinishCase& c = GetParam();
  state.start.Finish_Near = true;
  state.car.Dist = c.dist;
  state.Timer3Timer();
  EXPECT_EQ(state.road.Finish_Line.Z1, state.road.Finish_Line.Z2);
  for (int x = c.first_column; x <= c.last_column; ++x)
    EXPECT_EQ(Picture().Pixel(x, c.row), kYellow) << x;
  // The pixels just outside both ends pin the width; the loop alone would also pass for a line
  // that is too long.
  EXPECT_NE(Picture().Pixel(c.first_column - 1, c.row), kYellow);
  EXPECT_NE(Picture().Pixel(c.last_column + 1, c.row), kYellow);
}

INSTANTIATE_TEST_SUITE_P(Distances, FinishApproach,
                         ::testing::Values(FinishCase{1900.06, 68, 61, 87},
                                           FinishCase{1950, 71, 58, 108},
                                           FinishCase{1990, 90, 41, 127}));

TEST_F(Animations, FinishLineStopsAtTheFinish) {
  state.start.Finish_Near = true;
  state.car.Dist = 2000;
  state.Timer3Timer();
  EXPECT_EQ(state.road.Finish_Line.Z1, 450);
  ExpectNoChange(&Game::Timer3Timer, "no more frames once the line is at 450");
  state.start.Finish_Near = false;
  // Moves the line off 450, so that the cleared Finish_Near is the only thing holding it still.
  state.road.Finish_Line.Z1 = -450;
  ExpectNoChange(&Game::Timer3Timer, "nothing before the approach");
}

TEST_F(Animations, OnlyTheFinishApproachFramesShowTheFinishLine) {
  // Timer4Timer repaints only in a race and at speed; without these two settings its call would
  // leave the finish line frame in place.
  state.start.Race_On = true;
  state.car.Speed = 200;
  state.start.Finish_Near = true;
  state.car.Dist = 1950;
  state.Timer3Timer();
  EXPECT_EQ(Picture().Pixel(80, 71), kYellow);
  state.Timer4Timer();
  EXPECT_NE(Picture().Pixel(80, 71), kYellow);
}

}  // namespace
}  // namespace Unit1
