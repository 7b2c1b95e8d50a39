#pragma once
// The road: the six lines of the scene and the lane the car drives in, and
// the moves that change them. A frame of the road view is drawn from them.

#include <cstdint>

#include "road/scene.h"

namespace Unit1 {

struct Road {
  // Zeros until InitSceneLines sets them.
  TLine3D Horizon, Left_Edge, Right_Edge, Centre_Line, Finish_Line, Start_Line;
  std::int32_t Lane = 0;  // 1 to 4, from the left
  // Steps of the lane change under way: -1 to -10 to the left, 1 to 10 to
  // the right; it stays at -10 or 10 once the change is over.
  std::int32_t Lane_Shift = 0;

  // Sets the six lines to where they lie when the window is created.
  void InitSceneLines();
  // The frame a repaint draws now; `last` is Start_Line or Finish_Line.
  RoadFrame Frame(const TLine3D& last) const;

  // Moves the road sideways under the eye by dx units.
  void ShiftRoad(double dx);
  // One step of the start line toward the car, by trunc(dist x 5) units of
  // depth.
  void AdvanceStartLine(double dist);
  // The finish line at the depth it has at `dist` metres.
  void PlaceFinishLine(double dist);
  // The centre line's far end jumping, so its dots stream past.
  void JumpCentreLine();

  bool operator==(const Road&) const = default;
};

}  // namespace Unit1
