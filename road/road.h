#pragma once
// The race on its road: the six lines of the scene beside the race state, and
// what moves them (lane changes, the centre line, the start and finish
// lines). Every move paints a whole new frame.

#include "race/race_state.h"
#include "race/window.h"
#include "road/scene.h"

namespace Unit1 {

struct Road : RaceState {
  // Zeros until FormCreate sets them.
  TLine3D Horizon, Left_Edge, Right_Edge, Centre_Line, Finish_Line, Start_Line;
  // What the road canvas shows: the lines of the latest repaint.
  RoadFrame frame;

  // Sets the six lines to where they lie when the window is created.
  void InitSceneLines();
  // Paints a whole new frame; `last` is Start_Line or Finish_Line.
  void Redraw_Road(Window& form, const TLine3D& last);

  // Key 4: lane to the left. Key 6: lane to the right.
  void Image13Click(Window& form);
  void Image17Click(Window& form);
  // One step of a slide to the left, and to the right.
  void Timer1Timer(Window& form);
  void Timer2Timer(Window& form);
  // The finish line approaching over the last 100 m.
  void Timer3Timer(Window& form);
  // The centre line's far end jumping, so its dots stream past.
  void Timer4Timer(Window& form);

  // One step of the start line toward the car, by trunc(Dist x 5) units of
  // depth. The race tick repaints afterwards.
  void AdvanceStartLine();
  // Moves the road sideways under the eye by dx units.
  void ShiftRoad(double dx);

  bool operator==(const Road&) const = default;

 private:
  void StartLaneChange(Window& form, Control turned_car, int lane_step);
  void EndLaneChange(Window& form, Control turned_car);
};

}  // namespace Unit1
