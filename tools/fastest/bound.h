#pragma once
// A proven lower bound on the race ticks of any plan, whatever its clicks.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/fastest/thread_pool.h"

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
  // The fewest race ticks any race needs to cover `dist` metres; 0 if the
  // ticks worked out do not reach it.
  std::int32_t BoundFor(double dist) const;
};
// `stop`, asked after each tick, can end the work early: the bound is then
// smaller, and still one. The same on any number of `threads`.
Relaxed Relax(double target, const std::function<bool()>& stop = {}, int threads = UsableCores());

// A race tick of the relaxation's furthest race, in terms a real car can
// follow: the draws of the random generator used so far, the gear, and in
// neutral whether the engine turns.
struct Waypoint {
  std::int32_t tick = 0;
  std::size_t draws = 0;
  int gear = 0;
  bool turning = false;
};

// The relaxation's furthest state after `finish_by` race ticks and its way
// there, from the first tick after the start line went out of view. Only
// races that could still cover `target` by then at no more than `top_speed`
// (which must hold for every race, as Relax's does) are worked out: the way
// is that of few states joined, near what one car can do. Empty if `stop`
// cut the work short or the target was reached earlier.
struct Sketch {
  std::vector<Waypoint> way;
  double furthest = -1;
};
Sketch SketchRace(double target, std::int32_t finish_by, double top_speed,
                  const std::function<bool()>& stop = {}, int threads = UsableCores());

// A car after a race tick, in the terms of the relaxation.
struct Kept {
  int gear = 0;
  double rpm = 0, speed = 0, dist = 0;
  std::size_t draws = 0;  // of the random generator, so far
  bool counting = false;  // the start line is in view: the next tick runs the engine twice
  int start_line = 0;     // its depth
};
// For tests: per race, the first race tick after which `race[tick - 1]` lies
// in no state the relaxation keeps, with the car; 0 if every car lies in one.
// One relaxation, as long as the longest race, checks them all.
using Outside = std::pair<std::int32_t, std::string>;
std::vector<Outside> FirstOutside(const std::vector<std::vector<Kept>>& races,
                                  int threads = UsableCores());

// For tests: a digest of the relaxation's cells after each race tick from the
// first to `ticks`, every corner of every cell to the bit and in its order,
// which later ticks' joins depend on. The same on any number of `threads`.
std::vector<std::uint64_t> CellDigests(std::int32_t ticks, int threads = UsableCores());

}  // namespace Unit1::fastest
