#pragma once
// The road as six line segments in scene space, their perspective projection
// onto the road canvas, and the one sequence that paints a frame.

#include <cstdint>
#include <optional>

#include "race/window.h"
#include "road/canvas.h"

namespace Unit1 {

// A segment in scene space: x to the right, y up, z toward the viewer.
struct TLine3D {
  double X1 = 0, Y1 = 0, Z1 = 0, X2 = 0, Y2 = 0, Z2 = 0;

  void Init(double x1, double y1, double z1, double x2, double y2, double z2);
  // Projects both ends and draws from the first to the second with the
  // canvas's current pen. A line with an end at or behind the eye (depth 500
  // or more), or projecting beyond 32-bit pixel coordinates, is skipped: it
  // has no picture on the canvas.
  void Draw() const;

  bool operator==(const TLine3D&) const = default;
};

struct Scene {
  TLine3D Horizon, Left_Edge, Right_Edge, Centre_Line, Finish_Line, Start_Line;
};

// Zeros until FormCreate sets them; one instance for the run.
inline Scene scene;
// The canvas of the road view Image1.
inline RoadCanvas canvas;

struct CanvasPoint {
  std::int32_t column;
  std::int32_t row;
  bool operator==(const CanvasPoint&) const = default;
};

// The eye sits at depth 500 looking toward smaller z; the picture plane is at
// depth 0. Empty for a point at or behind the eye.
std::optional<CanvasPoint> Project(double x, double y, double z);

// Sets the six lines to where they lie when the window is created.
void InitSceneLines();
// Paints the frame onto a canvas that is already white all over: edges,
// grass, road, centre line and `last` (the start or the finish line).
void PaintRoad(const TLine3D& last);
// Paints a whole new frame.
void Redraw_Road(Window& form, const TLine3D& last);

}  // namespace Unit1
