#include "road/road.h"

#include "race/numbers.h"

namespace Unit1 {

void Road::InitSceneLines() {
  Horizon.Init(-500, -20, -450, 500, -20, -450);
  Left_Edge.Init(-25, -20, -450, -25, -20, 450);
  Right_Edge.Init(175, -20, -450, 175, -20, 450);
  Centre_Line.Init(75, -20, -450, 75, -20, 450);
  Finish_Line.Init(-25, -20, -450, 175, -20, -450);
  Start_Line.Init(-25, -20, 350, 175, -20, 350);
}

void Road::Redraw_Road(Window& form, const TLine3D& last) {
  frame = {Horizon, Left_Edge, Right_Edge, Centre_Line, last};
  form.RoadCanvasChanged();
}

void Road::ShiftRoad(double dx) {
  // The horizon has no sideways extent that could show the move.
  for (TLine3D* line : {&Left_Edge, &Right_Edge, &Centre_Line, &Finish_Line, &Start_Line}) {
    line->X1 = Stored(Ext(line->X1) + dx);
    line->X2 = Stored(Ext(line->X2) + dx);
  }
}

void Road::StartLaneChange(Window& form, Control turned_car, int lane_step) {
  keys.OnLaneChangeStarted(form);
  form.SetVisible(Control::Image2, false);
  form.SetVisible(turned_car, true);
  Lane = Lane + lane_step;
  Lane_Shift = lane_step;
}

void Road::EndLaneChange(Window& form, Control turned_car) {
  keys.OnLaneChangeNinthStep(form);
  form.SetVisible(Control::Image2, true);
  form.SetVisible(turned_car, false);
}

void Road::Image13Click(Window& form) {
  if (Lane > 1 && Gear > 0) StartLaneChange(form, Control::Image3, -1);
}

void Road::Image17Click(Window& form) {
  if (Lane < 4 && Gear > 0) StartLaneChange(form, Control::Image4, 1);
}

void Road::Timer1Timer(Window& form) {
  if (Lane_Shift >= -10 && Lane_Shift <= -1) {
    ShiftRoad(5);
    Redraw_Road(form, Start_Line);
    Lane_Shift = Lane_Shift - 1;
  }
  if (Lane_Shift == -10) EndLaneChange(form, Control::Image3);
}

void Road::Timer2Timer(Window& form) {
  if (Lane_Shift >= 1 && Lane_Shift <= 10) {
    ShiftRoad(-5);
    Redraw_Road(form, Start_Line);
    Lane_Shift = Lane_Shift + 1;
  }
  if (Lane_Shift == 10) EndLaneChange(form, Control::Image4);
}

void Road::Timer3Timer(Window& form) {
  if (Finish_Near && Finish_Line.Z1 < 450) {
    const double depth = Stored(9 * Ext(Dist) - 17550);
    Finish_Line.Z1 = depth;
    Finish_Line.Z2 = depth;
    Redraw_Road(form, Finish_Line);
  }
}

void Road::Timer4Timer(Window& form) {
  if (Race_On && Speed > 0) {
    if (Centre_Line.Z1 == -450)
      Centre_Line.Z1 = Stored(Ext(Centre_Line.Z1) + 500);
    else
      Centre_Line.Z1 = Stored(Ext(Centre_Line.Z1) - 500);
    Redraw_Road(form, Start_Line);
  }
}

void Road::AdvanceStartLine() {
  const Extended step = Trunc(Ext(Dist) * 5);
  Start_Line.Z1 = Stored(Ext(Start_Line.Z1) + step);
  Start_Line.Z2 = Stored(Ext(Start_Line.Z2) + step);
}

}  // namespace Unit1
