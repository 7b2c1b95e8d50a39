#pragma once
// A proven lower bound on the race ticks of any plan, whatever its clicks.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Unit1::fastest {

// The fewest race ticks in which any race could cover `target` metres, from
// a relaxation of the rules (see the source); 0 if none within 100000.
std::int32_t LowerBoundTicks(double target);

struct Relaxed {
  double target = 0;
  // The furthest any race can be after each race tick, from tick 0, up to the
  // first that reaches the target (or 100000 ticks).
  std::vector<double> furthest;
  // No race is faster than this on any of those ticks, in km/h.
  double top_speed = 0;
  // The fewest race ticks any race needs: the tick that reaches the target,
  // or one past the last tick worked out if `stop` cut the work short.
  std::int32_t Bound() const;
};
// `stop`, asked after each tick, can end the work early: the bound is then
// smaller, and still one.
Relaxed Relax(double target, const std::function<bool()>& stop = {});

// A car after a race tick, in the terms of the relaxation.
struct Kept {
  int gear = 0;
  double rpm = 0, speed = 0, dist = 0;
  std::size_t draws = 0;  // of the random generator, so far
  bool counting = false;  // the start line is in view: the next tick runs the engine twice
  int start_line = 0;     // its depth
};
// For tests: the first race tick after which `race[tick - 1]` lies in no
// state the relaxation keeps, with the car; 0 if every car lies in one.
std::pair<std::int32_t, std::string> FirstOutside(const std::vector<Kept>& race);

}  // namespace Unit1::fastest
