#pragma once
// A plan as a racesim script, with its strategy as comment lines.

#include <string>

#include "tools/fastest/car.h"

namespace Unit1::fastest {

// Qt's double-click interval on this desktop, the window's by default.
inline constexpr int kDefaultDoubleClickMs = 400;

// Where the pointer clicks a key: its centre, or a point this far to the
// right of it. Qt reports a double-click only for a press within a few pixels
// of the one before it.
inline constexpr int kSecondPointOffset = 20;
struct ClickPoint {
  int x, y;
  bool centre;
};
ClickPoint KeyPoint(Click key, bool second);

// Each click 20 ms before its tick. With `double_click_ms` above 0, a click
// on the key clicked just before and within that interval goes to the key's
// other point, so the platform reports no double-click and every click acts.
std::string Script(const Plan& plan, double target, const std::string& summary,
                   int double_click_ms = 0);

}  // namespace Unit1::fastest
