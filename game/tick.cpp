#include "game/tick.h"

#include <string>

#include "race/engine.h"
#include "race/keys.h"
#include "race/numbers.h"
#include "race/race_state.h"
#include "race/texts.h"
#include "road/animations.h"
#include "road/scene.h"

namespace Unit1 {
namespace {

void CountdownStep(Window& form) {
  Accel_Brake(form);
  form.SetText(Control::Label2, NumberText(state.Rpm));
  state.Countdown = Stored(Ext(state.Countdown) + 0.12L);
  form.SetText(Control::Label6, NumberText(state.Countdown));
  if (state.Countdown >= 4) {
    state.Race_On = true;
    keys::OnCountdownReached(form);
  }
}

void WriteDrivetrain(Window& form) {
  form.SetText(Control::Label7, NumberText(state.Speed) + " km/h");
  form.SetText(Control::Label8, NumberText(state.Gear));
  form.SetText(Control::Label2, NumberText(state.Rpm));
}

void Finish(Window& form) {
  state.Speed = 0;
  state.Gear = 0;
  state.Rpm = 0;
  WriteDrivetrain(form);
  form.SetTimerEnabled(TimerId::Timer4, false);
  form.SetTimerEnabled(TimerId::Timer5, false);
  keys::OnFinish(form);
}

void RaceStep(Window& form) {
  if (scene.Start_Line.Z1 >= 450 || !state.Counting) {
    state.Counting = false;
  } else {
    AdvanceStartLine();
    Redraw_Road(form, scene.Start_Line);
  }
  form.SetVisible(Control::Label6, false);
  Race(form);
  WriteDrivetrain(form);
  if (state.Dist > 2000) state.Dist = 2000;
  form.SetText(Control::Edit4, NumberText(state.Dist));
  form.SetHeatPosition(state.Heat);
  state.Race_Time = Stored(Ext(state.Race_Time) + 0.06L);
  form.SetText(Control::Label1, ClockText(state.Race_Time));
  if (state.Dist > 1900) state.Finish_Near = true;
  if (state.Dist >= 2000) Finish(form);
}

}  // namespace

void Image15Click(Window& form) {
  state.Counting = true;
  keys::OnStart(form);
}

void Timer5Timer(Window& form) {
  // Each step tests its flag as it begins: the tick that starts the race also
  // runs its first race step.
  if (state.Counting) CountdownStep(form);
  if (state.Race_On) RaceStep(form);
}

void FormCreate(Window& form) {
  state.Rpm = 0;
  state.Gear = 0;
  state.Lane = 1;
  state.Lane_Shift = 0;
  InitSceneLines();
  // The canvas is still white from its creation, so the first frame skips
  // the repaint's clearing fill.
  PaintRoad(scene.Start_Line);
  form.RoadCanvasChanged();
}

void ResetProgram() {
  state = RaceState{};
  scene = Scene{};
  canvas = RoadCanvas{};
  available = kAvailableAtCreation;
}

}  // namespace Unit1
