// The line scene, its projection, the frame that the repaint paints, and the
// road's own moves.

#include <gtest/gtest.h>

#include <string>

#include "road/road.h"
#include "road/scene.h"

namespace Unit1 {
namespace {

// Checks where the road's 3D lines land on the canvas and that painting them gives the right
// regions, edges and dots. The fixture sets up the scene lines before it asks for a frame, then
// paints once; a test may move the road or edit a line and call Redraw to paint over the same
// canvas. The projection tests compare columns and rows instead of pixels, and the last test
// checks the start line's moves without painting.
class Scene : public ::testing::Test {
 protected:
  void SetUp() override {
    road.InitSceneLines();
    PaintRoad(road.Frame(road.Start_Line), canvas);
  }
  // Repaints the road on the same canvas.
  void Redraw(const TLine3D& last) { PaintRoad(road.Frame(last), canvas); }
  // Appended piece by piece: GCC 12 warns wrongly about "(" + std::string.
  static std::string Text(const std::optional<CanvasPoint>& p) {
    if (!p) return "none";
    std::string text = "(";
    text.append(std::to_string(p->column)).append(", ").append(std::to_string(p->row));
    return text.append(")");
  }
  static std::string Ends(const TLine3D& line) {
    return Text(Project(line.X1, line.Y1, line.Z1)) + " to " +
           Text(Project(line.X2, line.Y2, line.Z2));
  }
  Road road;
  RoadCanvas canvas;
};

TEST_F(Scene, FirstPaintLeavesThePenAndBrushOfItsLastSteps) {
  EXPECT_EQ(canvas.PenColor(), kBlack);
  EXPECT_EQ(canvas.PenStyleNow(), PenStyle::Solid);
  EXPECT_EQ(canvas.BrushColor(), kGrey);
}

struct LaneEnds {
  int lane;
  const char* left_edge;
  const char* right_edge;
  const char* centre_line;
  const char* centre_first_end_at_50;
  const char* finish_line;
  const char* start_line;
};

void PrintTo(const LaneEnds& c, std::ostream* os) {
  *os << "lane " << c.lane;
}

class ProjectedEnds : public Scene, public ::testing::WithParamInterface<LaneEnds> {};

TEST_P(ProjectedEnds, MatchTheLane) {
  const LaneEnds& c = GetParam();
  // Lanes 1 to 4 shift the road by 0, -50, -100 and -150. The horizon's expected ends are the same
  // for all four, so a shift must leave it alone.
  road.ShiftRoad(-50.0 * (c.lane - 1));
  EXPECT_EQ(Ends(road.Horizon), "(-3, 68) to (131, 68)");
  EXPECT_EQ(Ends(road.Left_Edge), c.left_edge);
  EXPECT_EQ(Ends(road.Right_Edge), c.right_edge);
  EXPECT_EQ(Ends(road.Centre_Line), c.centre_line);
  const auto at_50 = Project(road.Centre_Line.X1, road.Centre_Line.Y1, 50);
  EXPECT_EQ(Text(at_50), c.centre_first_end_at_50);
  EXPECT_EQ(Ends(road.Finish_Line), c.finish_line);
  EXPECT_EQ(Ends(road.Start_Line), c.start_line);
}

// The columns agree with 64 + x * 128 / (500 - depth), rounded. Lane 2's centre line is at x = 75
// - 50 = 25: at depth 50 that is 64 + 7.1, column 71, and at depth 450 it is 64 + 64, column 128.
INSTANTIATE_TEST_SUITE_P(
    Lanes, ProjectedEnds,
    ::testing::Values(
        LaneEnds{1, "(61, 68) to (0, 137)", "(88, 68) to (512, 137)", "(74, 68) to (256, 137)",
                 "(85, 72)", "(61, 68) to (88, 68)", "(43, 88) to (213, 88)"},
        LaneEnds{2, "(54, 68) to (-128, 137)", "(81, 68) to (384, 137)", "(67, 68) to (128, 137)",
                 "(71, 72)", "(54, 68) to (81, 68)", "(0, 88) to (171, 88)"},
        LaneEnds{3, "(47, 68) to (-256, 137)", "(74, 68) to (256, 137)", "(61, 68) to (0, 137)",
                 "(57, 72)", "(47, 68) to (74, 68)", "(-43, 88) to (128, 88)"},
        LaneEnds{4, "(40, 68) to (-384, 137)", "(67, 68) to (128, 137)", "(54, 68) to (-128, 137)",
                 "(43, 72)", "(40, 68) to (67, 68)", "(-85, 88) to (85, 88)"}));

TEST(Project, GroundRowsByDepth) {
  const std::pair<double, int> rows[] = {{-450, 68}, {50, 72},   {350, 88},  {400, 101}, {430, 116},
                                         {440, 125}, {442, 127}, {443, 128}, {450, 137}};
  for (const auto& [depth, row] : rows) EXPECT_EQ(Project(0, -20, depth)->row, row) << depth;
}

TEST(Project, RoundsHalvesToEven) {
  // The left edge's near end lands exactly on -64 + 64; a half to even is
  // checked where u is exactly 0.5: x = 0.5 * 50 / 128 at depth 450.
  EXPECT_EQ(Project(-25, -20, 450)->column, 0);
  EXPECT_EQ(Project(0.5 * 50 / 128, -20, 450)->column, 64);
  // The tie at 1.5 goes up to 2 and the one at 0.5 down to 0. It takes both checks to pin the
  // rule: rounding halves up would give 65 and 66, cutting off the fraction 64 and 65.
  EXPECT_EQ(Project(1.5 * 50 / 128, -20, 450)->column, 66);
}

TEST(Project, HasNoPictureAtOrBehindTheEye) {
  EXPECT_FALSE(Project(0, -20, 500).has_value());
  EXPECT_FALSE(Project(0, -20, 1e6).has_value());
  EXPECT_FALSE(Project(1e9, -20, 499.9999999).has_value()) << "beyond 32-bit pixels";
  EXPECT_TRUE(Project(0, -20, 499).has_value());
}

TEST_F(Scene, ALineAtOrBeyondTheEyeIsSkipped) {
  // Lane 1's centre line leaves the canvas above row 89, so below it only the
  // start line could be yellow.
  for (double depth : {520.0, 500.0, 499.999999}) {
    // The last depth is still in front of the eye, but the left end, at x = -25, would land near
    // column -25 * 128 / 0.000001, about -3.2 billion. That is beyond 32 bits, so the line has no
    // picture there either.
    road.Start_Line.Z1 = road.Start_Line.Z2 = depth;
    Redraw(road.Start_Line);
    for (int y = 89; y < 128; ++y)
      for (int x = 0; x < 128; ++x) ASSERT_NE(canvas.Pixel(x, y), kYellow) << depth;
    EXPECT_EQ(canvas.Pixel(64, 127), kGrey) << depth;
  }
}

TEST_F(Scene, FirstFrameHasItsRegions) {
  for (int y = 0; y < 68; ++y)
    for (int x = 0; x < 128; ++x) ASSERT_EQ(canvas.Pixel(x, y), kWhite) << x << "," << y;
  for (int x = 0; x < 128; ++x) {
    // The centre line falls 69 rows over 182 columns. Column 75 is 0.38 rows down and rounds to
    // row 68; column 76 is 0.76 down and rounds to row 69.
    if (x == 74 || x == 75) continue;  // the centre line's first dots
    EXPECT_EQ(canvas.Pixel(x, 68), kBlack) << x;
  }
  EXPECT_EQ(canvas.Pixel(74, 68), kYellow);
  for (auto [x, y] : {std::pair{1, 70}, {0, 126}, {127, 70}, {127, 73}})
    EXPECT_EQ(canvas.Pixel(x, y), kGreen) << x << "," << y;
  for (auto [x, y] : {std::pair{64, 127}, {70, 70}, {20, 127}, {127, 80}, {127, 127}})
    EXPECT_EQ(canvas.Pixel(x, y), kGrey) << x << "," << y;
  EXPECT_EQ(canvas.Pixel(61, 68), kBlack);
  EXPECT_EQ(canvas.Pixel(60, 69), kBlack) << "left edge";
  EXPECT_EQ(canvas.Pixel(92, 69), kBlack) << "right edge";
  for (int x = 43; x < 128; ++x) EXPECT_EQ(canvas.Pixel(x, 88), kYellow) << x;
  EXPECT_NE(canvas.Pixel(42, 88), kYellow);
  EXPECT_NE(canvas.Pixel(43, 87), kYellow);
  EXPECT_NE(canvas.Pixel(43, 89), kYellow);
}

TEST_F(Scene, CentreLineIsDottedFromItsFarEnd) {
  int yellow = 0, grey = 0;
  // Along the line from (74, 68) toward (256, 137), above the start line.
  for (int x = 76; x < 120; ++x)
    for (int y = 69; y < 87; ++y) {
      if (canvas.Pixel(x, y) == kYellow) ++yellow;
    }
  // The integer division cuts off the fraction, so the sample is the line's own pixel or the one
  // just below it. At column 76 it is row 69, on the line; at column 80 it is row 71, while the
  // line is at row 70.
  for (int x = 76; x < 120; ++x) grey += canvas.Pixel(x, 69 + (x - 74) * 69 / 182) == kGrey;
  EXPECT_GT(yellow, 15);
  EXPECT_GT(grey, 10) << "the line has gaps";
}

TEST_F(Scene, FinishLineDrawnLastCoversItsRowButNotItsEndPixel) {
  Redraw(road.Finish_Line);
  for (int x = 61; x <= 87; ++x) EXPECT_EQ(canvas.Pixel(x, 68), kYellow) << x;
  EXPECT_EQ(canvas.Pixel(88, 68), kBlack);
  EXPECT_EQ(canvas.Pixel(60, 68), kBlack);
  // The centre line does reach row 88, at columns 126 and 127. Those are its steps 52 and 53,
  // which fall in the gap of steps 51 to 53, so yellow in this row could come from a start line
  // alone.
  for (int x = 0; x < 128; ++x) EXPECT_NE(canvas.Pixel(x, 88), kYellow) << "no start line";
}

TEST_F(Scene, EveryRoadOffsetInRangeFillsGrassGrassAndRoad) {
  for (int offset = 20; offset >= -170; offset -= 5) {
    // Shifts add up, so the road starts afresh for each offset.
    road = Road{};
    road.InitSceneLines();
    road.ShiftRoad(offset);
    Redraw(road.Start_Line);
    SCOPED_TRACE("offset " + std::to_string(offset));
    EXPECT_EQ(canvas.Pixel(1, 70), kGreen);
    EXPECT_EQ(canvas.Pixel(127, 70), kGreen);
    const Color road = canvas.Pixel(64, 127);
    EXPECT_TRUE(road == kGrey || road == kYellow) << std::hex << road;
    for (int y = 69; y < 128; ++y)
      for (int x = 0; x < 128; ++x) ASSERT_NE(canvas.Pixel(x, y), kWhite) << x << "," << y;
  }
}

TEST_F(Scene, RepaintIsCompleteAndRepeatable) {
  const RoadCanvas first = canvas;
  Redraw(road.Start_Line);
  EXPECT_EQ(canvas, first) << "the first frame equals a repaint of the unmoved scene";

  // The road's position, the depth where the dots start and the line drawn last all change and are
  // then put back. The two shifts of 50 cancel exactly, so a difference at the end must come from
  // the frame painted in between.
  road.ShiftRoad(-50);
  road.Centre_Line.Z1 = 50;
  Redraw(road.Finish_Line);
  road.ShiftRoad(50);
  road.Centre_Line.Z1 = -450;
  Redraw(road.Start_Line);
  EXPECT_EQ(canvas, first) << "a repaint keeps a trace of the frame before it";
}

TEST(RoadMoves, StartLineAdvancesByFiveTimesTheDistance) {
  // Five times the distance loses its fraction: 0.19 gives 0.95 and no move, while 10.5 gives 52.5
  // and a depth of 350 + 52 = 402. The loop resets the depth to 350, so a row describes a single
  // move.
  const std::pair<double, double> steps[] = {
      {0, 350}, {0.19, 350}, {0.2, 351}, {1, 355}, {10.5, 402}};
  Road road;
  road.InitSceneLines();
  for (const auto& [dist, depth] : steps) {
    road.Start_Line.Z1 = road.Start_Line.Z2 = 350;
    road.AdvanceStartLine(dist);
    EXPECT_EQ(road.Start_Line.Z1, depth) << dist;
    EXPECT_EQ(road.Start_Line.Z2, depth) << dist;
  }
}

}  // namespace
}  // namespace Unit1
