/*
 * Moves the road past the car by changing coordinates in the shared scene, which all but
 * AdvanceStartLine then redraw. A key press only sets state.Lane and a signed state.Lane_Shift;
 * the sign decides whether Timer1Timer or Timer2Timer slides the road, one step per call. The
 * finish line is placed afresh from state.Dist, while the other lines move from where they last
 * stood.
 */
#include "road/animations.h"

#include <cmath>

#include "race/keys.h"
#include "race/numbers.h"
#include "race/race_state.h"
#include "road/scene.h"

namespace Unit1 {
namespace {

// Moves the road sideways under the eye; the horizon has no sideways extent
// that could show it.
void ShiftRoad(double dx) {
  for (TLine3D* line : {&scene.Left_Edge, &scene.Right_Edge, &scene.Centre_Line, &scene.Finish_Line,
                        &scene.Start_Line}) {
    line->X1 = Stored(Ext(line->X1) + dx);
    line->X2 = Stored(Ext(line->X2) + dx);
  }
}

void StartLaneChange(Window& form, Control turned_car, int lane_step) {
  keys::OnLaneChangeStarted(form);
  form.SetVisible(Control::Image2, false);
  form.SetVisible(turned_car, true);
  state.Lane = state.Lane + lane_step;
  state.Lane_Shift = lane_step;
}

void EndLaneChange(Window& form, Control turned_car) {
  keys::OnLaneChangeNinthStep(form);
  form.SetVisible(Control::Image2, true);
  form.SetVisible(turned_car, false);
}

// Gives -450 at 1900 m and 450 at 2000 m, where Timer3Timer stops moving the line.
double FinishLineDepth() {
  return Stored(9 * Ext(state.Dist) - 17550);
}

long double StartLineStep() {
  return std::trunc(Ext(state.Dist) * 5);
}

}  // namespace

void Image13Click(Window& form) {
  if (state.Lane > 1 && state.Gear > 0) StartLaneChange(form, Control::Image3, -1);
}

void Image17Click(Window& form) {
  if (state.Lane < 4 && state.Gear > 0) StartLaneChange(form, Control::Image4, 1);
}

void Timer1Timer(Window& form) {
  if (state.Lane_Shift >= -10 && state.Lane_Shift <= -1) {
    ShiftRoad(5);
    Redraw_Road(form, scene.Start_Line);
    state.Lane_Shift = state.Lane_Shift - 1;
  }
  // True after nine steps from -1, so the car straightens with one step still due; the tenth
  // leaves -11, which neither timer acts on. The ten steps of 5 add up to 50 units.
  if (state.Lane_Shift == -10) EndLaneChange(form, Control::Image3);
}

void Timer2Timer(Window& form) {
  if (state.Lane_Shift >= 1 && state.Lane_Shift <= 10) {
    ShiftRoad(-5);
    Redraw_Road(form, scene.Start_Line);
    state.Lane_Shift = state.Lane_Shift + 1;
  }
  if (state.Lane_Shift == 10) EndLaneChange(form, Control::Image4);
}

void Timer3Timer(Window& form) {
  if (state.Finish_Near && scene.Finish_Line.Z1 < 450) {
    scene.Finish_Line.Z1 = FinishLineDepth();
    scene.Finish_Line.Z2 = FinishLineDepth();
    Redraw_Road(form, scene.Finish_Line);
  }
}

void Timer4Timer(Window& form) {
  if (state.Race_On && state.Speed > 0) {
    // The exact comparison works because -450 and 50 are whole numbers, so adding and subtracting
    // 500 never rounds.
    if (scene.Centre_Line.Z1 == -450)
      scene.Centre_Line.Z1 = Stored(Ext(scene.Centre_Line.Z1) + 500);
    else
      scene.Centre_Line.Z1 = Stored(Ext(scene.Centre_Line.Z1) - 500);
    Redraw_Road(form, scene.Start_Line);
  }
}

// The step grows with the total distance, not this tick's: 7 units at 1.5 m, 50 at 10 m.
void AdvanceStartLine() {
  scene.Start_Line.Z1 = Stored(Ext(scene.Start_Line.Z1) + StartLineStep());
  scene.Start_Line.Z2 = Stored(Ext(scene.Start_Line.Z2) + StartLineStep());
}

}  // namespace Unit1
