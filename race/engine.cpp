// Engine, gearbox and speed: the rules that move the car. Every formula is
// evaluated in extended precision and rounded to double when stored.

#include "race/numbers.h"
#include "race/race_car.h"

namespace Unit1 {

// The seed wraps modulo 2^32, and the high half of its product with n scales it to the range: a
// seed of 2^31 with n = 10 gives 5.
std::int32_t RaceCar::Random_Below(std::int32_t n) {
  Random_Seed = Random_Seed * 134775813u + 1u;
  const std::uint64_t product = std::uint64_t{Random_Seed} * static_cast<std::uint32_t>(n);
  return static_cast<std::int32_t>(product >> 32);
}

bool RaceCar::Accel_Brake() {
  // Each gear takes 20 off the gain, so third gains 60 less than kRevInGear. The steps below run
  // in order, each on the Rpm the last one left.
  if (Throttle == kThrottleOpen && Gear != 0)
    Rpm = Stored((Ext(Rpm) + kRevInGear) - Ext(Gear) * 10 * 2);
  if (Throttle == kThrottleOpen && Gear == 0) Rpm = Stored(Ext(Rpm) + kRevInNeutral);
  if (Throttle == kThrottleClosed) Rpm = Stored(Ext(Rpm) - 100);
  if (Rpm < 0) Rpm = 0;
  if (Throttle == kThrottleOpen && Gear == kTopGear && Rpm > kTopGearLimit)
    Rpm = kTopGearLimit - Random_Below(100);
  if (Rpm > kFirstPullBack) Rpm = Stored(Ext(Rpm) - Random_Below(10) * 100);
  if (Rpm > kSecondPullBack) Rpm = Stored(Ext(Rpm) - Random_Below(20) * 100);
  // At exactly kHotRpm the heat holds still.
  if (Rpm > kHotRpm) Heat = Heat + 3;
  if (Rpm < kHotRpm) Heat = Heat - 3;
  if (Heat <= 0) Heat = 0;
  if (Heat <= kHeatLimit) return false;
  Engine_Blown = true;
  return true;
}

bool RaceCar::Race() {
  // Kept for the return, so that speed and distance are still updated in the step that blows the
  // engine.
  const bool blew = Accel_Brake();
  if (Rpm > 0 && Gear == 0) Speed = Stored(Ext(Speed) - 1);
  if (Speed < 0) Speed = 0;
  // In gear, speed follows from revolutions alone: third at 5000 gives 0.006 * 3 * 5000 = 90 km/h,
  // or 1.5 m per tick in Distance.
  if (Gear > 0) Speed = Stored((kSixThousandths * Ext(Gear)) * Ext(Rpm));
  Distance();
  return blew;
}

void RaceCar::Distance() {
  // km/h to km per minute, metres per minute, metres per second, metres per tick.
  Dist = Stored(Ext(Speed) / 60 * 1000 / 60 * kSixHundredths + Ext(Dist));
}

void RaceCar::Image9Click(KeyAvailability& keys) {
  if (Gear > 0) Gear = Stored(Ext(Gear) - 1);
  // Uses the new gear: from third to second at 5000 adds 0.1 * 5000 * 2, giving 6000. Dropping to
  // neutral adds nothing.
  Rpm = Stored((kOneTenth * Ext(Rpm)) * Ext(Gear) + Ext(Rpm));
  keys.OnGearDown(Gear);
}

void RaceCar::Image10Click() {
  Throttle = Throttle == kThrottleOpen ? kThrottleClosed : kThrottleOpen;
}

void RaceCar::Image11Click(KeyAvailability& keys) {
  if (Gear < kTopGear) Gear = Stored(Ext(Gear) + 1);
  if (Rpm <= kShiftPeakRpm && Rpm > 0)
    Rpm = Stored((Ext(Speed) * 10 + kShiftBaseRpm) - (kShiftPeakRpm - Ext(Rpm)));
  // Tests the Rpm just written above, so both formulas can apply in one click. Here 100 over the
  // peak costs 300.
  if (Rpm > kShiftPeakRpm)
    Rpm = Stored((Ext(Speed) * 10 + kShiftBaseRpm) + (kShiftPeakRpm - Ext(Rpm)) * 3);
  keys.OnGearUp(Gear);
}

}  // namespace Unit1
