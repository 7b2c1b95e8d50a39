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

// The engine's numbers, in rpm. Each keeps the type of the figure the rules
// were written with: the model's arithmetic is exact to the operation.
inline constexpr int kTopGear = 6;
// One run with the throttle open adds this in neutral, and in gear g this
// less 20 g.
inline constexpr int kRevInNeutral = 500;
inline constexpr int kRevInGear = 150;
// Top gear with the throttle open is drawn back below this whenever above it.
inline constexpr int kTopGearLimit = 8500;
// Above the first, a run pulls the revolutions back by 100 times a draw below
// 10; still above the second after it, by 100 times a draw below 20.
inline constexpr int kFirstPullBack = 10000;
inline constexpr int kSecondPullBack = 11000;
// Heat rises in a run that ends above this and falls in one that ends below.
inline constexpr int kHotRpm = 9000;
// A gear up from r up to the peak leaves 10 Speed + base - (peak - r), from
// above it 10 Speed + base + 3 (peak - r): most from the peak itself.
inline constexpr int kShiftPeakRpm = 8000;
inline constexpr int kShiftBaseRpm = 5000;
// So a gear up from r up to the peak adds 10 Speed less this, and one from
// above it leaves 10 Speed plus this less 3 r.
inline constexpr int kShiftCost = kShiftPeakRpm - kShiftBaseRpm;
inline constexpr int kShiftAbovePeak = kShiftBaseRpm + 3 * kShiftPeakRpm;
// No run adds more than neutral's: revolutions at or below this end at 0 in
// the next run whatever the throttle.
inline constexpr int kDeadRpm = -kRevInNeutral;

// What the gear downs from top gear into `gear` multiply the revolutions by:
// the one into gear h by 1 + h tenths. Worked out in whole tenths and rounded
// once, so each is the double nearest its decimal (3.6036 into first).
constexpr double GearDownProduct(int gear) {
  long long tenths = 1, scale = 1;
  for (int h = gear; h < kTopGear; ++h) {
    tenths *= 10 + h;
    scale *= 10;
  }
  return static_cast<double>(tenths) / static_cast<double>(scale);
}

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
