// Lane changes, the centre line, the start line and the finish line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "game/headless.h"
#include "road/scene.h"

namespace Unit1 {
namespace {

class Animations : public ::testing::Test {
 protected:
  void SetUp() override {
    state.FormCreate(form);
    state.Gear = 1;
    form.RecordWrites(true);
  }
  // The road's sideways offset, from the left edge's far end.
  double Offset() const { return state.Left_Edge.X1 + 25; }
  void Steps(void (Game::*timer)(Window&), int count) {
    for (int i = 0; i < count; ++i) (state.*timer)(form);
  }
  // The road as the window shows it after the latest repaint.
  RoadCanvas Picture() const {
    RoadCanvas canvas;
    PaintRoad(state.frame, canvas);
    return canvas;
  }
  Game state;
  HeadlessWindow form;
};

TEST_F(Animations, LaneKeysThatCannotChangeLaneDoNothing) {
  state.Image13Click(form);  // lane 1, no lane to the left
  state.Lane = 4;
  state.Image17Click(form);
  state.Lane = 2;
  state.Gear = 0;
  state.Image13Click(form);
  state.Image17Click(form);
  EXPECT_TRUE(form.Writes().empty());
  EXPECT_EQ(state.Lane_Shift, 0);
}

TEST_F(Animations, ALaneChangePaintsTenFramesAndRestoresTheCarOnTheNinth) {
  state.Image17Click(form);
  EXPECT_EQ(form.Writes(), (std::vector<std::string>{"Image13 off", "Image17 off", "Image2 hidden",
                                                     "Image4 shown"}));
  EXPECT_EQ(state.Lane, 2);
  const std::int64_t frames_before = form.CanvasChanges();
  for (int step = 1; step <= 10; ++step) {
    state.Timer1Timer(form);  // the other direction's timer does nothing meanwhile
    state.Timer2Timer(form);
    EXPECT_EQ(state.Left_Edge.X1, -25 - 5 * step);
    EXPECT_EQ(state.Start_Line.X2, 175 - 5 * step);
    EXPECT_EQ(form.Visible(Control::Image2), step >= 9) << step;
    EXPECT_EQ(form.Visible(Control::Image4), step < 9) << step;
    EXPECT_EQ(form.Enabled(Control::Image13), step >= 9) << step;
  }
  EXPECT_EQ(form.CanvasChanges() - frames_before, 10);
  EXPECT_EQ(state.Lane_Shift, 11);
  EXPECT_EQ(state.Horizon.X1, -500) << "the horizon never moves";
  Steps(&Game::Timer2Timer, 5);
  EXPECT_EQ(form.CanvasChanges() - frames_before, 10) << "a slide at rest paints nothing";
}

TEST_F(Animations, AClickBetweenTheNinthAndTenthStepCutsTheSlide) {
  state.Image17Click(form);
  Steps(&Game::Timer2Timer, 10);
  ASSERT_EQ(Offset(), -50) << "in lane 2";
  state.Image13Click(form);
  Steps(&Game::Timer1Timer, 9);  // keys are back after the ninth step
  state.Image17Click(form);
  Steps(&Game::Timer2Timer, 12);
  EXPECT_EQ(state.Lane, 2);
  EXPECT_EQ(Offset(), -55) << "5 units left of lane 2";
}

TEST_F(Animations, ASecondClickMidSlideStartsAFullSlideFromWhereTheRoadIs) {
  state.Lane = 3;
  state.Left_Edge.X1 = -125;  // only the offset matters here
  state.Image13Click(form);
  Steps(&Game::Timer1Timer, 4);
  state.Image13Click(form);  // possible in the start-line phase, where keys come back
  Steps(&Game::Timer1Timer, 12);
  EXPECT_EQ(state.Lane, 1);
  EXPECT_EQ(Offset(), -100 + 70);
}

TEST_F(Animations, ATurnedCarInterruptedByTheOtherDirectionStaysBeneath) {
  state.Lane = 2;
  state.Image13Click(form);
  Steps(&Game::Timer1Timer, 3);
  state.Image17Click(form);
  Steps(&Game::Timer2Timer, 10);
  EXPECT_TRUE(form.Visible(Control::Image2));
  EXPECT_TRUE(form.Visible(Control::Image3)) << "left-turned car stays beneath the straight one";
  EXPECT_FALSE(form.Visible(Control::Image4));
}

TEST_F(Animations, CentreLineMovesOnlyWhileRacingAtSpeed) {
  state.Timer4Timer(form);  // before the race
  state.Race_On = true;
  state.Timer4Timer(form);  // at a standstill
  EXPECT_TRUE(form.Writes().empty());
  state.Speed = 1;
  state.Timer4Timer(form);
  EXPECT_EQ(state.Centre_Line.Z1, 50);
  EXPECT_EQ(Picture().Pixel(85, 72), kYellow) << "the far end now starts at depth 50";
  state.Timer4Timer(form);
  EXPECT_EQ(state.Centre_Line.Z1, -450);
  EXPECT_EQ(form.CanvasChanges(), 3);
}

TEST_F(Animations, StartLineAdvancesByFiveTimesTheDistance) {
  const std::pair<double, double> steps[] = {
      {0, 350}, {0.19, 350}, {0.2, 351}, {1, 355}, {10.5, 402}};
  for (const auto& [dist, depth] : steps) {
    state.Start_Line.Z1 = state.Start_Line.Z2 = 350;
    state.Dist = dist;
    state.AdvanceStartLine();
    EXPECT_EQ(state.Start_Line.Z1, depth) << dist;
    EXPECT_EQ(state.Start_Line.Z2, depth) << dist;
  }
}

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
  state.Finish_Near = true;
  state.Dist = c.dist;
  state.Timer3Timer(form);
  EXPECT_EQ(state.Finish_Line.Z1, state.Finish_Line.Z2);
  for (int x = c.first_column; x <= c.last_column; ++x)
    EXPECT_EQ(Picture().Pixel(x, c.row), kYellow) << x;
  EXPECT_NE(Picture().Pixel(c.first_column - 1, c.row), kYellow);
  EXPECT_NE(Picture().Pixel(c.last_column + 1, c.row), kYellow);
}

INSTANTIATE_TEST_SUITE_P(Distances, FinishApproach,
                         ::testing::Values(FinishCase{1900.06, 68, 61, 87},
                                           FinishCase{1950, 71, 58, 108},
                                           FinishCase{1990, 90, 41, 127}));

TEST_F(Animations, FinishLineStopsAtTheFinish) {
  state.Finish_Near = true;
  state.Dist = 2000;
  state.Timer3Timer(form);
  EXPECT_EQ(state.Finish_Line.Z1, 450);
  const std::int64_t frames = form.CanvasChanges();
  state.Timer3Timer(form);
  EXPECT_EQ(form.CanvasChanges(), frames) << "no more frames once the line is at 450";
  state.Finish_Near = false;
  state.Finish_Line.Z1 = -450;
  state.Timer3Timer(form);
  EXPECT_EQ(form.CanvasChanges(), frames) << "nothing before the approach";
}

TEST_F(Animations, OnlyTheFinishApproachFramesShowTheFinishLine) {
  state.Race_On = true;
  state.Speed = 200;
  state.Finish_Near = true;
  state.Dist = 1950;
  state.Timer3Timer(form);
  EXPECT_EQ(Picture().Pixel(80, 71), kYellow);
  state.Timer4Timer(form);
  EXPECT_NE(Picture().Pixel(80, 71), kYellow);
}

}  // namespace
}  // namespace Unit1
