#pragma once
// The car, from behind.

#include <QImage>

namespace draw {

// turn: 0 straight, 1 turned so that its left flank shows (the right-turned
// view is the mirror image; the car is symmetric).
QImage DrawCar(int turn);

}  // namespace draw
