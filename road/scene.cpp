/*
 * Projects scene lines to pixels and paints a frame from them. PaintRoad hands each line to Draw,
 * which needs a pixel from Project for both ends. The black outlines must come before the fills
 * they bound, and the yellow centre line after them, or the grey would cover it.
 */
#include "road/scene.h"

#include <limits>

#include "race/numbers.h"

namespace Unit1 {
namespace {

std::optional<std::int32_t> ToPixel(Extended value) {
  const Extended rounded = RoundHalfEven(value);
  // Negated so that a NaN, which fails both comparisons, is refused too.
  if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
        rounded <= std::numeric_limits<std::int32_t>::max()))
    return std::nullopt;
  return static_cast<std::int32_t>(TruncatedInt64(rounded));
}

}  // namespace

std::optional<CanvasPoint> Project(double x, double y, double z) {
  const double d = Stored(500 - Ext(z));
  if (!(d > 0)) return std::nullopt;
  double u = Stored(500 * Ext(x) / Ext(d));
  // For x = 175 and z = -450, d is 950, u goes from 92.1 to 23.6, and the column is 88.
  u = Stored(128 * Ext(u) / 500);
  const auto column = ToPixel(Ext(u) + 64);
  double v = Stored(500 * Ext(y) / Ext(d));
  v = Stored(128 * Ext(v) / 350);
  const auto row = ToPixel(64 - Ext(v));
  if (!column || !row) return std::nullopt;
  return CanvasPoint{*column, *row};
}

void TLine3D::Init(double x1, double y1, double z1, double x2, double y2, double z2) {
  X1 = x1;
  Y1 = y1;
  Z1 = z1;
  X2 = x2;
  Y2 = y2;
  Z2 = z2;
}

void TLine3D::Draw(RoadCanvas& canvas) const {
  const auto first = Project(X1, Y1, Z1);
  const auto second = Project(X2, Y2, Z2);
  if (!first || !second) return;
  canvas.MoveTo(first->column, first->row);
  canvas.LineTo(second->column, second->row);
}

void PaintRoad(const RoadFrame& frame, RoadCanvas& canvas) {
  // The rectangle is the handset window's client area, which covers the canvas.
  canvas.SetBrushColor(kWhite);
  canvas.FillRect(0, 0, kFormClientWidth, kFormClientHeight);
  frame.Horizon.Draw(canvas);
  frame.Left_Edge.Draw(canvas);
  frame.Right_Edge.Draw(canvas);
  canvas.SetBrushColor(kGreen);
  // The horizon projects to row 68, so these seeds lie just below it.
  canvas.FloodFill(127, 70, kBlack);
  canvas.FloodFill(1, 70, kBlack);
  canvas.SetBrushColor(kGrey);
  canvas.FloodFill(64, 127, kBlack);
  canvas.SetPenColor(kYellow);
  canvas.SetPenStyle(PenStyle::Dotted);
  frame.Centre_Line.Draw(canvas);
  canvas.SetPenStyle(PenStyle::Solid);
  frame.last.Draw(canvas);
  // The next repaint draws its outlines with the pen left here, and its fills stop at black.
  canvas.SetPenColor(kBlack);
}

}  // namespace Unit1
