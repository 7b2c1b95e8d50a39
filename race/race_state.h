#pragma once
// The race: its whole memory and the rules that change it. The rules are
// member functions working on the variables directly; the window they write
// to is passed in, and nothing is ever read back from it.

#include <cstdint>
#include <limits>

#include "race/keys.h"
#include "race/window.h"

namespace Unit1 {

// Values of Throttle.
inline constexpr char kThrottleUntouched = '\0';
inline constexpr char kThrottleOpen = 'U';
inline constexpr char kThrottleClosed = '0';

// Heat above this blows the engine; the heat bar runs from 0 to it.
inline constexpr std::int32_t kHeatLimit = 250;
// The race's length in metres, and the distance past which the finish line
// comes in from the horizon.
inline constexpr double kRaceMetres = 2000;
inline constexpr double kFinishApproachMetres = 1900;
// Top edge of the backdrop Image18 inside the dashboard panel before the car
// has moved; it rises one pixel per 100 m.
inline constexpr int kBackdropTopAtStart = -32;

struct RaceState {
  double Speed = 0;  // km/h
  double Rpm = 0;
  double Gear = 0;       // 0 neutral, 1 to 6
  double Dist = 0;       // metres
  double Race_Time = 0;  // seconds
  double Countdown = 0;
  char Throttle = kThrottleUntouched;
  std::int32_t Heat = 0;
  std::int32_t Lane = 0;
  std::int32_t Lane_Shift = 0;
  bool Counting = false;
  bool Race_On = false;
  bool Finish_Near = false;
  std::uint32_t Random_Seed = 0;
  // Set once the engine has blown. Not shown anywhere: it only keeps Race
  // from starting the centre line again after every timer has stopped.
  bool Engine_Blown = false;
  KeyAvailability keys;

  // The game's only random source: a 32-bit linear congruential generator
  // that is never seeded, so every game draws the same sequence. Returns 0 to
  // n - 1.
  std::int32_t Random_Below(std::int32_t n);

  // One run of the engine rules: revolutions and heat.
  void Accel_Brake(Window& form);
  // One race step: engine, speed from gear and revolutions, distance.
  void Race(Window& form);
  // Metres covered in one tick of 0.06 s, and the backdrop that follows them.
  void Distance(Window& form);
  // The message and the stop of all five timers.
  void Blown_Engine(Window& form);

  // Key 1: gear down.
  void Image9Click(Window& form);
  // Key 2: throttle open or closed.
  void Image10Click(Window& form);
  // Key 3: gear up.
  void Image11Click(Window& form);

  bool operator==(const RaceState&) const = default;
};

}  // namespace Unit1
