// The road canvas's drawing operations, against straightforward references.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "road/canvas.h"

namespace Unit1 {
namespace {

// Draws lines, rectangles and flood fills on a RoadCanvas and compares the pixels with values
// worked out by hand or with two slow reference versions that paint a plain pixel vector. The
// random tests run an operation on the canvas, its reference on the vector, and then compare the
// whole pictures. Tests share no canvas, and the generators have fixed seeds, so their number
// sequences repeat from run to run.
constexpr int kSize = RoadCanvas::kSize;
using Pixels = std::vector<Color>;

Pixels PixelsOf(const RoadCanvas& c) {
  return Pixels(c.Bits(), c.Bits() + kSize * kSize);
}

// Every step of the line, whether on the canvas or not.
void ReferenceLine(Pixels& p, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                   Color color, bool dotted) {
  const std::int64_t dx = x1 - x0, dy = y1 - y0;
  // One pixel is taken per step along the longer axis. A line of no length has zero steps, so the
  // loop does not run and the division by 2 * steps is never reached.
  const std::int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  for (std::int64_t i = 0; i < steps; ++i) {
    // Nearest pixel to the exact point, halves away from the start.
    auto along = [&](std::int64_t d) {
      // Adding steps before dividing by 2 * steps rounds to the nearest whole number without
      // floating point. From (0, 0) to (4, 2), step 1 gives y = (2 * 1 * 2 + 4) / 8 = 1, and the
      // rows run 0, 1, 1, 2. The sign goes back on afterwards, so opposite directions mirror one
      // another.
      const std::int64_t twice = 2 * i * std::llabs(d) + steps;
      return (d < 0 ? -1 : 1) * (twice / (2 * steps));
    };
    const std::int64_t x = x0 + along(dx), y = y0 + along(dy);
    // The pattern depends on i alone, so steps off the canvas use up dots and gaps too.
    if (dotted && (i / RoadCanvas::kDotLength) % 2 == 1) continue;
    if (x >= 0 && x < kSize && y >= 0 && y < kSize) p[y * kSize + x] = color;
  }
}

void ReferenceFill(Pixels& p, int x, int y, Color border, Color brush) {
  if (p[y * kSize + x] == border) return;
  std::vector<bool> seen(p.size());
  std::deque<std::pair<int, int>> queue = {{x, y}};
  // Marked on entering the queue, so a pixel is queued once. Its colour could not tell: painted
  // pixels differ from the border and would be queued again without end.
  seen[y * kSize + x] = true;
  while (!queue.empty()) {
    const auto [cx, cy] = queue.front();
    queue.pop_front();
    p[cy * kSize + cx] = brush;
    const int next[4][2] = {{cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[0] >= kSize || n[1] < 0 || n[1] >= kSize) continue;
      const int i = n[1] * kSize + n[0];
      if (seen[i] || p[i] == border) continue;
      seen[i] = true;
      queue.push_back({n[0], n[1]});
    }
  }
}

TEST(Canvas, StartsWhiteWithABlackSolidPenAndWhiteBrush) {
  RoadCanvas c;
  for (Color pixel : PixelsOf(c)) ASSERT_EQ(pixel, kWhite);
  EXPECT_EQ(c.PenColor(), kBlack);
  EXPECT_EQ(c.PenStyleNow(), PenStyle::Solid);
  EXPECT_EQ(c.BrushColor(), kWhite);
}

TEST(Canvas, LineLeavesOutItsEndPixelAndMovesThePen) {
  RoadCanvas c;
  c.MoveTo(10, 10);
  c.LineTo(20, 10);
  c.LineTo(20, 15);
  for (int x = 10; x < 20; ++x) EXPECT_EQ(c.Pixel(x, 10), kBlack) << x;
  EXPECT_EQ(c.Pixel(20, 10), kBlack) << "start of the second line";
  EXPECT_EQ(c.Pixel(20, 14), kBlack);
  EXPECT_EQ(c.Pixel(20, 15), kWhite);
  EXPECT_EQ(c.Pixel(9, 10), kWhite);
}

TEST(Canvas, DotsAreLaidFromTheFirstEndEvenOffTheCanvas) {
  RoadCanvas c;
  c.SetPenStyle(PenStyle::Dotted);
  c.MoveTo(-4, 5);  // steps 0..2 on (-4..-2), 3..5 off (-1..1), 6..8 on (2..4)
  c.LineTo(40, 5);
  std::string row;
  for (int x = 0; x < 12; ++x) row += c.Pixel(x, 5) == kBlack ? '#' : '.';
  EXPECT_EQ(row, "..###...###.");
}

TEST(Canvas, LinesMatchAStepByStepReference) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> near(-300, 430);
  for (int trial = 0; trial < 3000; ++trial) {
    const int x0 = near(random), y0 = near(random), x1 = near(random), y1 = near(random);
    const bool dotted = trial % 2 == 1;
    RoadCanvas c;
    c.SetPenStyle(dotted ? PenStyle::Dotted : PenStyle::Solid);
    c.SetPenColor(kYellow);
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
    Pixels expected(kSize * kSize, kWhite);
    ReferenceLine(expected, x0, y0, x1, y1, kYellow, dotted);
    ASSERT_EQ(PixelsOf(c), expected) << "(" << x0 << "," << y0 << ") to (" << x1 << "," << y1 << ")"
                                     << (dotted ? " dotted" : "");
  }
}

TEST(Canvas, LinesFromTheEdgesOf32BitsCrossTheCanvasExactly) {
  RoadCanvas c;
  // The two ends are 2^32 - 1 apart, more than 32 bits can hold as a signed difference. The
  // reference would need some four billion steps here, so the expected pixels are written out
  // instead.
  c.MoveTo(INT32_MIN, 64);
  c.LineTo(INT32_MAX, 64);
  c.MoveTo(-1'000'000'000, -1'000'000'000);
  c.LineTo(1'000'000'000, 1'000'000'000);
  for (int i = 0; i < kSize; ++i) {
    EXPECT_EQ(c.Pixel(i, 64), kBlack) << i;
    EXPECT_EQ(c.Pixel(i, i), kBlack) << i;
  }
  EXPECT_EQ(c.Pixel(5, 63), kWhite);
  EXPECT_EQ(c.Pixel(5, 6), kWhite);
}

TEST(Canvas, FillRectIsClippedToTheCanvas) {
  RoadCanvas c;
  c.SetBrushColor(kGreen);
  // The right and bottom bounds are exclusive: column 4 is filled and column 5 stays white.
  c.FillRect(-10, 120, 5, 600);
  EXPECT_EQ(c.Pixel(0, 127), kGreen);
  EXPECT_EQ(c.Pixel(4, 120), kGreen);
  EXPECT_EQ(c.Pixel(5, 120), kWhite);
  EXPECT_EQ(c.Pixel(0, 119), kWhite);
  c.SetBrushColor(kGrey);
  c.FillRect(0, 0, 206, 503);
  for (Color pixel : PixelsOf(c)) ASSERT_EQ(pixel, kGrey);
}

TEST(Canvas, FloodFillMatchesABreadthFirstReference) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> coordinate(-40, 167), seed(0, kSize - 1);
  for (int trial = 0; trial < 400; ++trial) {
    RoadCanvas c;
    for (int line = 0; line < 1 + trial % 12; ++line) {
      c.MoveTo(coordinate(random), coordinate(random));
      c.LineTo(coordinate(random), coordinate(random));
    }
    // Copied from the canvas after the lines are drawn, so the comparison holds whatever the lines
    // are, and a difference can come from the fill alone.
    Pixels expected = PixelsOf(c);
    const int x = seed(random), y = seed(random);
    c.SetBrushColor(kGreen);
    c.FloodFill(x, y, kBlack);
    ReferenceFill(expected, x, y, kBlack, kGreen);
    ASSERT_EQ(PixelsOf(c), expected) << "trial " << trial << " seed " << x << "," << y;
  }
}

TEST(Canvas, FloodFillDoesNotLeakThroughADiagonalStep) {
  RoadCanvas c;
  c.MoveTo(0, 127);
  // The pixels are (i, 127 - i), the last one painted being (127, 0). The end lies one step past
  // that corner because LineTo leaves its end out; ending at (127, 0) would open a gap there for
  // the fill to pass through.
  c.LineTo(128, -1);  // a one-pixel diagonal, touching only at corners
  c.SetBrushColor(kGreen);
  c.FloodFill(0, 0, kBlack);
  EXPECT_EQ(c.Pixel(0, 0), kGreen);
  EXPECT_EQ(c.Pixel(126, 0), kGreen);
  EXPECT_EQ(c.Pixel(1, 127), kWhite) << "the fill crossed the diagonal";
  EXPECT_EQ(c.Pixel(127, 127), kWhite);
}

TEST(Canvas, FloodFillFromTheBorderColourOrOffTheCanvasDoesNothing) {
  RoadCanvas c;
  c.MoveTo(0, 50);
  c.LineTo(128, 50);
  const Pixels before = PixelsOf(c);
  c.SetBrushColor(kGreen);
  for (auto [x, y] : {std::pair{10, 50}, {-1, 10}, {128, 10}, {10, -1}, {10, 128}})
    c.FloodFill(x, y, kBlack);
  EXPECT_EQ(PixelsOf(c), before);
}

TEST(Canvas, FloodFillCoversAWholeOpenCanvas) {
  RoadCanvas c;
  c.SetBrushColor(kGrey);
  c.FloodFill(127, 127, kBlack);
  for (Color pixel : PixelsOf(c)) ASSERT_EQ(pixel, kGrey);
}

}  // namespace
}  // namespace Unit1
