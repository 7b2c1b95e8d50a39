#pragma once
// Checks on the search: every plan tried, and the simple shift-up rule.

#include <cstdint>

#include "tools/fastest/car.h"

namespace Unit1::fastest {

// Every plan whose decisions use at most `word_length` gear clicks per tick,
// tried exhaustively; only for short targets. Returns the fewest race ticks,
// or 0 if none finishes within `max_ticks` race ticks.
std::int32_t BruteForce(double target, int word_length, std::int32_t max_ticks,
                        std::int64_t* positions = nullptr);

// The simple rule: start, open the throttle and engage first at the start,
// then shift up one gear before any tick that finds the revolutions at `rpm`
// or more.
Plan ShiftAt(double rpm, double target, std::int32_t max_ticks);

struct Baseline {
  double rpm = 0;
  Outcome outcome;
  Plan plan;
};
// The best of the shift-up rules from 1000 to 11000 rpm in steps of 100.
Baseline BestShiftRule(double target);

}  // namespace Unit1::fastest
