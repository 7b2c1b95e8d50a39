#pragma once
// The road as line segments in scene space, their perspective projection onto
// the road canvas, and the one sequence that paints a frame from them.

#include <cstdint>
#include <optional>

#include "road/canvas.h"

namespace Unit1 {

// The handset window's client area, in pixels. The repaint's white fill is
// a rectangle of this size, which the canvas clips.
inline constexpr int kFormClientWidth = 206;
inline constexpr int kFormClientHeight = 503;

// A segment in scene space: x to the right, y up, z toward the viewer.
struct TLine3D {
  double X1 = 0, Y1 = 0, Z1 = 0, X2 = 0, Y2 = 0, Z2 = 0;

  void Init(double x1, double y1, double z1, double x2, double y2, double z2);
  // Projects both ends and draws from the first to the second with the
  // canvas's current pen. A line with an end at or behind the eye (depth 500
  // or more), or projecting beyond 32-bit pixel coordinates, is skipped: it
  // has no picture on the canvas.
  void Draw(RoadCanvas& canvas) const;

  bool operator==(const TLine3D&) const = default;
};

struct CanvasPoint {
  std::int32_t column;
  std::int32_t row;
  bool operator==(const CanvasPoint&) const = default;
};

// The eye sits at depth 500 looking toward smaller z; the picture plane is at
// depth 0. Empty for a point at or behind the eye.
std::optional<CanvasPoint> Project(double x, double y, double z);

// The lines a repaint draws, as they were when it ran: every pixel of the
// road canvas follows from them, so the game keeps these and whoever wants
// to see the road paints them.
struct RoadFrame {
  TLine3D Horizon, Left_Edge, Right_Edge, Centre_Line;
  TLine3D last;  // the start or the finish line, drawn last

  bool operator==(const RoadFrame&) const = default;
};

// The repaint sequence: white all over, edges, grass, road, centre line and
// the last line.
void PaintRoad(const RoadFrame& frame, RoadCanvas& canvas);

}  // namespace Unit1
