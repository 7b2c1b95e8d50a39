#pragma once
// Checks on the search: every plan tried, and the simple shift-up rule.

#include <cstdint>

#include "tools/fastest_car.h"

namespace Unit1::fastest {

// Every plan whose decisions use at most `word_length` gear clicks per tick
// and no double-click within `double_click_ms`, tried exhaustively; only for
// short targets. Returns the fewest race ticks, or 0 if none finishes within
// `max_ticks` race ticks.
std::int32_t BruteForce(double target, int word_length, int double_click_ms, std::int32_t max_ticks,
                        std::int64_t* positions = nullptr);

// The simple rule: start, open the throttle and engage first at the start,
// then shift up one gear before any tick that finds the revolutions at `rpm`
// or more. Each tick has one click at most, so it keeps clear of double-clicks
// from the second tick on.
Plan ShiftAt(double rpm, double target, std::int32_t max_ticks);

struct Baseline {
  double rpm = 0;
  Outcome outcome;
  Plan plan;
};
// The best of the shift-up rules from 1000 to 11000 rpm in steps of 100 whose
// plans keep clear of double-clicks within `double_click_ms`.
Baseline BestShiftRule(double target, int double_click_ms = 0);

}  // namespace Unit1::fastest
