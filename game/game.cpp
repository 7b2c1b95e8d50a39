// The handset window's event handlers: each runs the rules of the car and
// the road and writes what the handset shows.

#include "game/game.h"

#include <cassert>

#include "race/numbers.h"
#include "race/texts.h"

namespace Unit1 {

void Game::FormCreate() {
  car.Rpm = 0;
  car.Gear = 0;
  road.Lane = 1;
  road.Lane_Shift = 0;
  road.InitSceneLines();
  Redraw_Road(road.Start_Line);
}

void Game::Redraw_Road(const TLine3D& last) {
  // The window draws these two scenes only: any other line drawn last
  // would be a frame it never shows.
  assert(&last == &road.Start_Line || &last == &road.Finish_Line);
  display.road = road.Frame(last);
  ++display.road_paints;
}

void Game::Blown_Engine() {
  display.Label5 = "Blown engine!";
  display.timers.fill(false);
  display.phase = RacePhase::Blown;
}

// --- Keys 1 to 6 ---

void Game::Image9Click() {
  car.Image9Click(display.keys);
}

void Game::Image10Click() {
  car.Image10Click();
}

void Game::Image11Click() {
  car.Image11Click(display.keys);
}

// turned_car is the display's Image3_Visible or Image4_Visible. The sign of lane_step picks the
// timer that does the slide: a shift of -1 falls in Timer1Timer's range, 1 in Timer2Timer's. Lane
// changes at once, while the road follows step by step.
void Game::StartLaneChange(bool& turned_car, int lane_step) {
  display.keys.OnLaneChangeStarted();
  display.Image2_Visible = false;
  turned_car = true;
  road.Lane = road.Lane + lane_step;
  road.Lane_Shift = lane_step;
}

void Game::EndLaneChange(bool& turned_car) {
  display.keys.OnLaneChangeNinthStep();
  display.Image2_Visible = true;
  turned_car = false;
}

void Game::Image13Click() {
  if (road.Lane > 1 && car.Gear > 0) StartLaneChange(display.Image3_Visible, -1);
}

void Game::Image15Click() {
  start.Counting = true;
  display.keys.OnStart();
  // Only a race not yet started moves on, so a further click cannot take back a later phase.
  if (display.phase == RacePhase::NotStarted) display.phase = RacePhase::Counting;
}

void Game::Image17Click() {
  if (road.Lane < 4 && car.Gear > 0) StartLaneChange(display.Image4_Visible, 1);
}

// --- Timers ---

void Game::Timer1Timer() {
  // Starting from -1, the ninth step leaves -10 and EndLaneChange runs below. The next event still
  // finds -10 in range and shifts once more, leaving -11, which is out of range. An undisturbed
  // slide is thus ten shifts of 5.
  if (road.Lane_Shift >= -10 && road.Lane_Shift <= -1) {
    road.ShiftRoad(5);
    Redraw_Road(road.Start_Line);
    road.Lane_Shift = road.Lane_Shift - 1;
  }
  if (road.Lane_Shift == -10) EndLaneChange(display.Image3_Visible);
}

void Game::Timer2Timer() {
  // Mirror of Timer1Timer: nine steps take 1 up to 10, and the tenth leaves 11.
  if (road.Lane_Shift >= 1 && road.Lane_Shift <= 10) {
    road.ShiftRoad(-5);
    Redraw_Road(road.Start_Line);
    road.Lane_Shift = road.Lane_Shift + 1;
  }
  if (road.Lane_Shift == 10) EndLaneChange(display.Image4_Visible);
}

void Game::Timer3Timer() {
  if (start.Finish_Near && road.Finish_Line.Z1 < 450) {
    road.PlaceFinishLine(car.Dist);
    Redraw_Road(road.Finish_Line);
  }
}

void Game::Timer4Timer() {
  if (start.Race_On && car.Speed > 0) {
    road.JumpCentreLine();
    Redraw_Road(road.Start_Line);
  }
}

// Reports in TickSteps what happened, so that Timer5Timer can write the display afterwards. The
// countdown part and the race part both run in one tick from the moment the countdown reaches 4
// until Counting is cleared.
TickSteps RaceTick(RaceCar& car, Start& start, Road& road, KeyAvailability& keys) {
  TickSteps steps;
  if (start.Counting) {
    steps.counted = true;
    steps.blew = car.Accel_Brake();
    // From 0 in steps of 0.12, 33 ticks give 3.96 and the 34th gives 4.08, so the race comes on
    // about 2 seconds after counting begins.
    start.Countdown = Stored(Ext(start.Countdown) + kTwelveHundredths);
    if (start.Countdown >= 4) {
      start.Race_On = true;
      keys.OnCountdownReached();
    }
  }
  if (!start.Race_On) return steps;
  steps.raced = true;
  if (road.Start_Line.Z1 >= 450 || !start.Counting) {
    start.Counting = false;
  } else {
    road.AdvanceStartLine(car.Dist);
    steps.start_line_moved = true;
  }
  // Sets blew but never clears it, so a blow-up reported by Accel_Brake above is not lost when
  // Race returns false.
  if (car.Race()) steps.blew = true;
  // Taken before the distance is capped, so the finishing tick uses the uncapped value. For
  // example, 1234 m gives 12 whole hundreds and a top edge of -32 - 12 = -44.
  steps.backdrop_top = kBackdropTopAtStart - static_cast<int>(TruncatedInt64(Ext(car.Dist) / 100));
  if (car.Dist > kRaceMetres) car.Dist = kRaceMetres;
  start.Race_Time = Stored(Ext(start.Race_Time) + kSixHundredths);
  if (car.Dist > kFinishApproachMetres) start.Finish_Near = true;
  if (car.Dist >= kRaceMetres) {
    car.Speed = 0;
    car.Gear = 0;
    car.Rpm = 0;
    keys.OnFinish();
    steps.finished = true;
  }
  return steps;
}

void Game::WriteDrivetrain() {
  display.Label7 = NumberText(car.Speed) + " km/h";
  display.Label8 = NumberText(car.Gear);
  display.Label2 = NumberText(car.Rpm);
}

void Game::Timer5Timer() {
  const TickSteps steps = RaceTick(car, start, road, display.keys);
  // Must come before the phase changes below: they test for Counting and Blown, so a phase of
  // Blown set here becomes neither Racing nor Finished.
  if (steps.blew) Blown_Engine();
  if (steps.counted) {
    display.Label2 = NumberText(car.Rpm);
    display.Label6 = NumberText(start.Countdown);
  }
  if (!steps.raced) return;
  if (display.phase == RacePhase::Counting) display.phase = RacePhase::Racing;
  if (steps.start_line_moved) Redraw_Road(road.Start_Line);
  display.Label6_Visible = false;
  display.Image18_Top = steps.backdrop_top;
  if (steps.finished) {
    display.SetTimer(TimerId::Timer4, false);
    display.SetTimer(TimerId::Timer5, false);
  } else {
    // Decided anew in each raced tick short of the finish, so the dots stop at a standstill and
    // stream again once the car moves.
    if (car.Speed == 0) display.SetTimer(TimerId::Timer4, false);
    // Once the engine has blown the centre line stays still with everything else.
    if (car.Speed > 0 && !car.Engine_Blown) display.SetTimer(TimerId::Timer4, true);
  }
  WriteDrivetrain();
  display.Edit4 = NumberText(car.Dist);
  display.ProgressBar1_Position = car.Heat;
  display.Label1 = ClockText(start.Race_Time);
  if (steps.finished) {
    display.finish_time = display.Label1;
    // A tick that blew the engine on its way to the finish stays a blown race.
    if (display.phase != RacePhase::Blown) display.phase = RacePhase::Finished;
  }
}

// --- The mouse ---

void Game::Mouse(const MouseEvent& event) {
  // Each key's click handler; every press handler lights the key's picture
  // and every release handler darkens it.
  static constexpr void (Game::*kClick[kKeyCount])() = {
      &Game::Image9Click,   // Image9MouseDown, Image9MouseUp
      &Game::Image10Click,  // Image10MouseDown, Image10MouseUp
      &Game::Image11Click,  // Image11MouseDown, Image11MouseUp
      &Game::Image13Click,  // Image13MouseDown, Image13MouseUp
      &Game::Image15Click,  // Image15MouseDown, Image15MouseUp
      &Game::Image17Click,  // Image17MouseDown, Image17MouseUp
  };
  // Route builds the whole list from the availability before the event. A click that changes the
  // available keys therefore cannot drop the Release after it, and the key still darkens.
  for (const KeyCall& call : keypad.Route(event, display.keys.available)) {
    assert(IsKey(call.key) && "key 1 to 6");
    switch (call.handler) {
      case KeyHandler::Press:
        display.lit[call.key - 1] = true;
        break;
      case KeyHandler::Click:
        (this->*kClick[call.key - 1])();
        break;
      case KeyHandler::Release:
        display.lit[call.key - 1] = false;
        break;
    }
  }
}

}  // namespace Unit1
