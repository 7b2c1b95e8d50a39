#pragma once
// A proven lower bound on the race ticks of any plan, whatever its clicks.

#include <cstdint>
#include <vector>

namespace Unit1::fastest {

// The fewest race ticks in which any race could cover `target` metres, from
// a relaxation of the rules (see the source); 0 if none within 100000.
std::int32_t LowerBoundTicks(double target);

// The furthest any race can be after each race tick, from tick 0, up to the
// first that reaches `target` (or 100000 ticks).
std::vector<double> Furthest(double target);

}  // namespace Unit1::fastest
