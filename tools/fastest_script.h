#pragma once
// A plan as a racesim script, with its strategy as comment lines.

#include <string>

#include "tools/fastest_car.h"

namespace Unit1::fastest {

// Clicks before tick n (counted from the first countdown tick, from 1) are
// made at this many milliseconds before it, all on the same millisecond.
inline constexpr int kClickLead = 20;

std::string Script(const Plan& plan, double target, const std::string& summary);

}  // namespace Unit1::fastest
