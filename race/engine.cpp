#include "race/engine.h"

#include <cmath>

#include "race/keys.h"
#include "race/numbers.h"
#include "race/race_state.h"

namespace Unit1 {

std::int32_t Random_Below(std::int32_t n) {
  state.Random_Seed = state.Random_Seed * 134775813u + 1u;
  const std::uint64_t product = std::uint64_t{state.Random_Seed} * static_cast<std::uint32_t>(n);
  return static_cast<std::int32_t>(product >> 32);
}

void Accel_Brake(Window& form) {
  if (state.Throttle == kThrottleOpen && state.Gear != 0)
    state.Rpm = Stored((Ext(state.Rpm) + 150) - Ext(state.Gear) * 10 * 2);
  if (state.Throttle == kThrottleOpen && state.Gear == 0) state.Rpm = Stored(Ext(state.Rpm) + 500);
  if (state.Throttle == kThrottleClosed) state.Rpm = Stored(Ext(state.Rpm) - 100);
  if (state.Rpm < 0) state.Rpm = 0;
  if (state.Throttle == kThrottleOpen && state.Gear == 6 && state.Rpm > 8500)
    state.Rpm = 8500 - Random_Below(100);
  if (state.Rpm > 10000) state.Rpm = Stored(Ext(state.Rpm) - Random_Below(10) * 100);
  if (state.Rpm > 11000) state.Rpm = Stored(Ext(state.Rpm) - Random_Below(20) * 100);
  if (state.Rpm > 9000) state.Heat = state.Heat + 3;
  if (state.Rpm < 9000) state.Heat = state.Heat - 3;
  if (state.Heat <= 0) state.Heat = 0;
  if (state.Heat > 250) Blown_Engine(form);
}

void Race(Window& form) {
  Accel_Brake(form);
  if (state.Rpm > 0 && state.Gear == 0) state.Speed = Stored(Ext(state.Speed) - 1);
  if (state.Speed < 0) state.Speed = 0;
  if (state.Gear > 0) state.Speed = Stored((0.006L * Ext(state.Gear)) * Ext(state.Rpm));
  Distance(form);
  if (state.Speed == 0) form.SetTimerEnabled(TimerId::Timer4, false);
  // Once the engine has blown the centre line stays still with everything else.
  if (state.Speed > 0 && !state.Engine_Blown) form.SetTimerEnabled(TimerId::Timer4, true);
}

void Distance(Window& form) {
  // km/h to km per minute, metres per minute, metres per second, metres per tick.
  state.Dist = Stored(Ext(state.Speed) / 60 * 1000 / 60 * 0.06L + Ext(state.Dist));
  form.SetBackdropTop(-32 - static_cast<int>(std::trunc(Ext(state.Dist) / 100)));
}

void Blown_Engine(Window& form) {
  state.Engine_Blown = true;
  form.SetText(Control::Label5, "Blown engine!");
  for (TimerId timer :
       {TimerId::Timer1, TimerId::Timer2, TimerId::Timer3, TimerId::Timer4, TimerId::Timer5})
    form.SetTimerEnabled(timer, false);
}

void Image9Click(Window& form) {
  if (state.Gear > 0) state.Gear = Stored(Ext(state.Gear) - 1);
  state.Rpm = Stored((0.1L * Ext(state.Rpm)) * Ext(state.Gear) + Ext(state.Rpm));
  keys::OnGearDown(form, state.Gear);
}

void Image10Click(Window&) {
  state.Throttle = state.Throttle == kThrottleOpen ? kThrottleClosed : kThrottleOpen;
}

void Image11Click(Window& form) {
  if (state.Gear < 6) state.Gear = Stored(Ext(state.Gear) + 1);
  if (state.Rpm <= 8000 && state.Rpm > 0)
    state.Rpm = Stored((Ext(state.Speed) * 10 + 5000) - (8000 - Ext(state.Rpm)));
  if (state.Rpm > 8000)
    state.Rpm = Stored((Ext(state.Speed) * 10 + 5000) + (8000 - Ext(state.Rpm)) * 3);
  keys::OnGearUp(form, state.Gear);
}

}  // namespace Unit1
