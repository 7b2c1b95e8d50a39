#pragma once
// The race car: engine, gearbox, throttle, heat and distance, and the rules
// that move them. The rules read and write the car alone; what the handset
// shows of it is the game's business.

#include <cstdint>

#include "race/keys.h"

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

struct RaceCar {
  double Speed = 0;  // km/h
  double Rpm = 0;
  double Gear = 0;  // 0 neutral, 1 to 6
  double Dist = 0;  // metres
  char Throttle = kThrottleUntouched;
  std::int32_t Heat = 0;
  std::uint32_t Random_Seed = 0;
  // Set once the heat has passed its limit. It keeps the centre line from
  // starting again after every timer has stopped.
  bool Engine_Blown = false;

  // The game's only random source: a 32-bit linear congruential generator
  // that is never seeded, so every game draws the same sequence. Returns 0 to
  // n - 1.
  std::int32_t Random_Below(std::int32_t n);

  // One run of the engine rules: revolutions and heat. Returns whether the
  // heat is past its limit, where the game shows the blown engine.
  bool Accel_Brake();
  // One race step: engine, speed from gear and revolutions, distance.
  // Returns what Accel_Brake returned.
  bool Race();
  // Metres covered in one tick of 0.06 s.
  void Distance();

  // Key 1: gear down. Key 2: throttle open or closed. Key 3: gear up. The
  // gear keys make each other available.
  void Image9Click(KeyAvailability& keys);
  void Image10Click();
  void Image11Click(KeyAvailability& keys);

  bool operator==(const RaceCar&) const = default;
};

}  // namespace Unit1
