#pragma once
// The race tick, the start key, and the creation of the game with its window.

#include "race/window.h"

namespace Unit1 {

// Key 5: arms the countdown; the next tick begins it.
void Image15Click(Window& form);
// The race tick, every 60 ms: countdown step, then race step.
void Timer5Timer(Window& form);
// Start values of the race state and the first frame of the road.
void FormCreate(Window& form);

// A fresh start of the program: everything zero, as before the window exists.
void ResetProgram();

}  // namespace Unit1
