// The race tick, the start key, the creation of the game, and whether a
// timer has work.

#include <memory>

#include "game/controls.h"
#include "game/game.h"
#include "race/numbers.h"
#include "race/texts.h"

namespace Unit1 {

void Game::CountdownStep(Window& form) {
  Accel_Brake(form);
  form.SetText(Control::Label2, NumberText(Rpm));
  Countdown = Stored(Ext(Countdown) + kTwelveHundredths);
  form.SetText(Control::Label6, NumberText(Countdown));
  if (Countdown >= 4) {
    Race_On = true;
    keys.OnCountdownReached(form);
  }
}

void Game::WriteDrivetrain(Window& form) {
  form.SetText(Control::Label7, NumberText(Speed) + " km/h");
  form.SetText(Control::Label8, NumberText(Gear));
  form.SetText(Control::Label2, NumberText(Rpm));
}

void Game::Finish(Window& form) {
  Speed = 0;
  Gear = 0;
  Rpm = 0;
  WriteDrivetrain(form);
  form.SetTimerEnabled(TimerId::Timer4, false);
  form.SetTimerEnabled(TimerId::Timer5, false);
  keys.OnFinish(form);
}

void Game::RaceStep(Window& form) {
  if (Start_Line.Z1 >= 450 || !Counting) {
    Counting = false;
  } else {
    AdvanceStartLine();
    Redraw_Road(form, Start_Line);
  }
  form.SetVisible(Control::Label6, false);
  Race(form);
  WriteDrivetrain(form);
  if (Dist > kRaceMetres) Dist = kRaceMetres;
  form.SetText(Control::Edit4, NumberText(Dist));
  form.SetHeatPosition(Heat);
  Race_Time = Stored(Ext(Race_Time) + kSixHundredths);
  form.SetText(Control::Label1, ClockText(Race_Time));
  if (Dist > kFinishApproachMetres) Finish_Near = true;
  if (Dist >= kRaceMetres) Finish(form);
}

void Game::Image15Click(Window& form) {
  Counting = true;
  keys.OnStart(form);
}

void Game::Timer5Timer(Window& form) {
  // Each step tests its flag as it begins: the tick that starts the race also
  // runs its first race step.
  if (Counting) CountdownStep(form);
  if (Race_On) RaceStep(form);
}

void Game::FormCreate(Window& form) {
  Rpm = 0;
  Gear = 0;
  Lane = 1;
  Lane_Shift = 0;
  InitSceneLines();
  Redraw_Road(form, Start_Line);
}

bool TimerHasWork(const Game& game, TimerId timer) {
  class WriteDetector final : public Window {
   public:
    bool wrote = false;
    void SetText(Control, std::string_view) override { wrote = true; }
    void SetVisible(Control, bool) override { wrote = true; }
    void SetEnabled(Control, bool) override { wrote = true; }
    void SetTimerEnabled(TimerId, bool) override { wrote = true; }
    void SetBackdropTop(int) override { wrote = true; }
    void SetHeatPosition(int) override { wrote = true; }
    void RoadCanvasChanged() override { wrote = true; }
  };
  // On the heap: GCC 12 takes a member-pointer call on a fresh local copy
  // for a read of uninitialised bytes.
  auto trial = std::make_unique<Game>(game);
  WriteDetector form;
  RunTimer(*trial, form, timer);
  return form.wrote || !(*trial == game);
}

}  // namespace Unit1
