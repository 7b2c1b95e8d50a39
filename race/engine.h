#pragma once
// Engine, gearbox and speed: the rules that move the car. Every formula is
// evaluated in long double and rounded to double when stored.

#include <cstdint>

#include "race/window.h"

namespace Unit1 {

// The game's only random source: a 32-bit linear congruential generator that
// is never seeded, so every run of the program draws the same sequence.
// Returns 0 to n - 1.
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

}  // namespace Unit1
