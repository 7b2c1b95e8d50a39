#pragma once
// A whole running game as one plain value: the race car, the road, the
// start and the clock, the keypad and what the handset shows. Its members
// are the handset window's event handlers, by their names there. The
// program creates exactly one game, which keeps one race per run; tests and
// tools create and copy as many as they like. Copies share nothing.

#include "game/display.h"
#include "game/keypad.h"
#include "race/race_car.h"
#include "road/road.h"

namespace Unit1 {

// The countdown, the start and the race clock.
struct Start {
  double Countdown = 0;  // counts up to 4 in steps of 0.12
  double Race_Time = 0;  // seconds
  // Key 5 has armed the countdown; it stays set through the start-line
  // phase, until the start line has passed under the car.
  bool Counting = false;
  bool Race_On = false;      // the countdown has reached 4
  bool Finish_Near = false;  // past the finish approach: the finish line shows

  bool operator==(const Start&) const = default;
};

struct Game {
  RaceCar car;
  Road road;
  Start start;
  KeypadRouter keypad;
  Display display;

  // Start values of the race and the first frame of the road.
  void FormCreate();

  // Keys 1 to 6 clicked: gear down, throttle, gear up, lane to the left,
  // start (arms the countdown; the next tick begins it), lane to the right.
  void Image9Click();
  void Image10Click();
  void Image11Click();
  void Image13Click();
  void Image15Click();
  void Image17Click();

  // One step of a slide to the left, and to the right.
  void Timer1Timer();
  void Timer2Timer();
  // The finish line approaching over the last 100 m.
  void Timer3Timer();
  // The centre line's far end jumping, so its dots stream past.
  void Timer4Timer();
  // The race tick, every 60 ms: countdown step, then race step.
  void Timer5Timer();

  // A mouse event on the window: the keys' press handlers light a key, the
  // release handlers darken it, and a click runs the key's handler above.
  void Mouse(const MouseEvent& event);

  // The message and the stop of all five timers.
  void Blown_Engine();
  // Paints a whole new frame of the road; `last` is Start_Line or
  // Finish_Line.
  void Redraw_Road(const TLine3D& last);

  bool operator==(const Game&) const = default;

 private:
  void CountdownStep();
  void RaceStep();
  void WriteDrivetrain();
  void Finish();
  void StartLaneChange(bool& turned_car, int lane_step);
  void EndLaneChange(bool& turned_car);
};

}  // namespace Unit1
