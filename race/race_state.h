#pragma once
// The whole memory of the game: one instance for the run, worked on directly.

#include <cstdint>
#include <limits>

namespace Unit1 {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the race model needs x87 extended precision for long double");

// Values of Throttle.
inline constexpr char kThrottleUntouched = '\0';
inline constexpr char kThrottleOpen = 'U';
inline constexpr char kThrottleClosed = '0';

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
};

// Zero, false and the zero character at program start, as the game relies on.
inline RaceState state;

}  // namespace Unit1
