#pragma once
// What moves the road: lane changes, the centre line, the start line and the
// finish line. Each changes scene coordinates and paints a whole new frame.

#include <cstdint>

#include "race/window.h"

namespace Unit1 {

// Key 4: lane to the left. Key 6: lane to the right.
void Image13Click(Window& form);
void Image17Click(Window& form);
// One step of a slide to the left, and to the right.
void Timer1Timer(Window& form);
void Timer2Timer(Window& form);
// The finish line approaching over the last 100 m.
void Timer3Timer(Window& form);
// The centre line's far end jumping, so its dots stream past.
void Timer4Timer(Window& form);

// One step of the start line toward the car, by trunc(Dist x 5) units of
// depth. The race tick repaints afterwards.
void AdvanceStartLine();

}  // namespace Unit1
