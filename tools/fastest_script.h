#pragma once
// A plan as a racesim script, with its strategy as comment lines.

#include <string>

#include "tools/fastest_car.h"

namespace Unit1::fastest {

// Each click at the millisecond Car::ClickTime gives it under
// `double_click_ms`.
std::string Script(const Plan& plan, double target, const std::string& summary,
                   int double_click_ms = 0);

}  // namespace Unit1::fastest
