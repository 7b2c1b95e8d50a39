#include "tools/fastest/bound.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "race/race_car.h"
#include "tools/fastest/car.h"
#include "tools/fastest/generator.h"
#include "tools/fastest/thread_pool.h"

namespace Unit1::fastest {

// The relaxation. After each tick every race lies below a Corner of a cell:
// its speed v, its distance dist and the largest revolutions r it can have
// in its gear are never above the corner's, and in a locked Kind its
// revolutions are never below the corner's least.
//
// * Walk, the clicks between two ticks at the tick's speed v: of all
//   revolutions up to r, a gear up leaves at most
//   min(r, kShiftPeakRpm) + 10 v - kShiftCost (r + 10 v - kShiftCost up to
//   the peak, 10 v + kShiftAbovePeak - 3 r above it, 0 or less left alone),
//   and a gear down into gear g multiplies by 1 + 0.1 g. Walking these rules
//   to their fixed point gives, for each gear, the most revolutions any word
//   of clicks can leave there: at low speed every gear up costs up to
//   kShiftCost - 10 v. Both rules for a gear up are 10 v - kShiftCost more
//   than min(r, kShiftAbovePeak + kShiftCost - 3 r): cars in neutral that are
//   all above the peak, such as those after the countdown that drew, start
//   their first gear up from less than it (PumpFrom).
// * Locked: once a tick leaves revolutions r in gear g with
//   3 r >= 10 v + kLocksAt, which in gear is r >= LockedFrom(g), every gear
//   up throws them to kDeadRpm or less, where nothing brings them back above
//   0 before the tick; in gears h below g the walk leaves
//   r kProduct[h] / kProduct[g], kProduct[g] being the product of the
//   gear-down factors from top gear to g. Such a state is kept apart as
//   Kind::Locked, with the least revolutions any car in it has (at least
//   LockedFrom(g)), and so is neutral from LockedInNeutral of every speed of
//   its speed step. A locked car (FromLocked) either keeps its revolutions
//   times the gear downs, never below their least, or goes below zero, which
//   the next run clears to 0: in neutral the car then keeps its speed at
//   0 rpm. So a locked car cannot turn in neutral below its least before the
//   next tick, nor can a run from above kFirstPullBack (even with the
//   throttle closed) end without a draw, or at 0 rpm: a boost is followed by
//   a tick at 0 rpm or by one still locked, never straight by the revving for
//   the next. In gear the speed follows the revolutions, so a locked car that
//   goes to neutral turns at least as fast as its speed says (IntoNeutral):
//   each speed step there gets only the revolutions of its own speeds.
// * A run of the engine rules (RunEnds, RunSpan) adds at most Revving(g):
//   kRevInNeutral in neutral, kRevInGear - 20 g in gear g. Above
//   kFirstPullBack the first pull-back takes 100 times the next draw of
//   Random_Below(10), above kSecondPullBack after it the second 100 times the
//   next Random_Below(20); in top gear with the throttle open, above
//   kTopGearLimit the revolutions drop to it or less and use one draw, so
//   there only a throttle that is not open (which adds nothing) stays above
//   kTopGearLimit without a draw. The Draws are one fixed sequence, so the
//   bound follows, per number of draws used, which draws a pull-back meets:
//   a run that uses none ends at kFirstPullBack or less, one that uses one at
//   kSecondPullBack or less; every value below these is let through as well.
// * In gear the new speed is 0.006 g times the revolutions; in neutral the
//   speed keeps its value at 0 rpm and falls by 1 otherwise. Any neutral tick
//   that uses no draw may end at 0 rpm, as Kind::Still.
// * While the start line is in view the tick runs the engine twice. That
//   needs the start line short of 450, so the distance two ticks earlier
//   below 20 m: an AtStart cell keeps the least distance and depth of the
//   line of its cars, and caps the distance of such a tick accordingly.
// * Heat is left out: a race may run hot as long as it likes.
// * While the start line is in view, AtStart cells keep no least
//   revolutions: there every Kind is taken as free below its largest.
// The first race tick ends the countdown, in which only the throttle acts:
// every car after it is worked out with the game's own rules, standing in
// neutral (AfterCountdown). The bound keeps, per phase, draws used and Kind
// (gear, locked or not, and in neutral still or turning and the speed to
// within kSpeedStep), a Reach: a few corners that every race in the state
// lies below. Every step above is monotone in them (larger values, or a
// smaller least, only let more through), and two corners joined into one
// that Covers both only let more through, so they bound every race.

namespace {

constexpr double kSlack = 1 + 1e-9;  // rounding of each stored result
// P(g) of the proof, from neutral to top gear.
constexpr std::array<double, kTopGear + 1> kProduct = [] {
  std::array<double, kTopGear + 1> product{};
  for (int gear = 0; gear <= kTopGear; ++gear) product[gear] = GearDownProduct(gear);
  return product;
}();
constexpr double kNone = -1e300;  // no revolutions reach the gear
// A gear up from r at v leaves kDeadRpm or less once 3 r >= 10 v + kLocksAt.
constexpr int kLocksAt = kShiftAbovePeak - kDeadRpm;

// Neutral's states are kept by speed in steps of kSpeedStep.
constexpr double kSpeedStep = 10;
constexpr int kSpeedSteps = 64;

constexpr int SpeedStep(double v) {
  return std::min(kSpeedSteps - 1, static_cast<int>(v / kSpeedStep));
}

// What a state is besides its numbers: its gear, whether it is locked
// (turning so fast for its speed that every gear up throws the revolutions
// to kDeadRpm or less), and in neutral whether it stands still at 0 rpm and
// the step of its speed.
class Kind {
 public:
  // Kinds after the start line: free and locked in each gear, then turning,
  // still and locked in neutral at each speed step.
  static constexpr int kCount = 2 * kTopGear + 3 * kSpeedSteps;
  // While the start line is in view: the kinds in gear, turning and still,
  // without speed steps.
  static constexpr int kStartCount = 2 * kTopGear + 2;

  // Free in `gear`, which in neutral is turning.
  static constexpr Kind Free(int gear) { return Kind(gear > 0 ? gear - 1 : kTurning); }
  static constexpr Kind Locked(int gear) {
    return Kind(gear > 0 ? kTopGear + gear - 1 : kLockedInNeutral);
  }
  static constexpr Kind Still() { return Kind(kStill); }

  // The kind at `index` of the table of kinds after the start line.
  static constexpr Kind Of(int index) { return Kind(index); }
  // The kind at `index` of the table while the start line is in view.
  static constexpr Kind OfStart(int index) {
    return index < kTurning ? Kind(index) : index == kTurning ? Free(0) : Still();
  }

  constexpr int gear() const { return index_ < kTurning ? index_ % kTopGear + 1 : 0; }
  constexpr bool locked() const {
    return index_ < kTurning ? index_ >= kTopGear : index_ >= kLockedInNeutral;
  }
  constexpr bool still() const { return index_ >= kStill && index_ < kLockedInNeutral; }
  // A kind made by name at a speed step, or at that of `v`: neutral's kinds
  // are kept by it, those in gear not.
  constexpr Kind AtSpeedStep(int step) const {
    assert(index_ < kTurning || (index_ - kTurning) % kSpeedSteps == 0);
    return index_ < kTurning ? *this : Kind(index_ + step);
  }
  constexpr Kind AtSpeed(double v) const { return AtSpeedStep(SpeedStep(v)); }

  constexpr int index() const { return index_; }
  // Start cells keep no least revolutions, so no kind locked in neutral.
  constexpr int start_index() const {
    assert(index_ < kLockedInNeutral);
    return index_ < kTurning ? index_ : still() ? kTurning + 1 : kTurning;
  }

  constexpr bool operator==(const Kind&) const = default;

 private:
  // Where neutral's blocks of speed steps begin, after the kinds in gear.
  static constexpr int kTurning = 2 * kTopGear;
  static constexpr int kStill = kTurning + kSpeedSteps;
  static constexpr int kLockedInNeutral = kStill + kSpeedSteps;

  explicit constexpr Kind(int index) : index_(index) {}
  // Held as its index alone: the relaxation files every state it keeps by
  // it, and a kind of several fields to put together each time cost it a
  // seventh of its time.
  int index_;
};

// While the start line is in view, states are kept by their kind without
// neutral's speed steps and by speed in finer steps, each with the least
// distance and depth of the start line any car in it can have. A cell is only
// as sure of its speed as the low end of its step, and the distance to the
// line is what ends the two runs per tick: so in the first ticks, while the
// fastest cars still see the line, the steps are cut to fit the fastest of
// the tick before, and the cells are kept apart by the depth of the line in
// zones of 5, as a car that keeps the line in view longer would otherwise
// lend it to one already further down the road. Later only slow cars see
// it, and fine steps only cost time.
constexpr int kStartSteps = 120;
constexpr std::int32_t kFineTicks = 20;
constexpr double kFinestStep = 0.25;
constexpr double kCoarseStep = 2;
// The line starts at 350 and ends the phase at 450: twenty zones below it,
// one from there on.
constexpr int kZoneDepth = 5;
constexpr int kZones = 100 / kZoneDepth + 1;
constexpr int kStartCells = kZones * Kind::kStartCount * kStartSteps;

// The zone of the cells after `tick` whose least depth of the line is `z`.
int Zone(std::int32_t tick, int z) {
  if (tick >= kFineTicks) return 0;
  return std::clamp((z - 350) / kZoneDepth, 0, kZones - 1);
}

// The speed step of the start cells after `tick`, when the fastest start
// cell of the tick before holds `fastest` km/h. A few km/h of room keep the
// tick's faster cars out of the top step, which is sure only of its low end.
double StartStepAfter(std::int32_t tick, double fastest) {
  if (tick >= kFineTicks) return kCoarseStep;
  return std::max(kFinestStep, (fastest + 5) / (kStartSteps - 1));
}

int StartStep(double v, double step) {
  return std::min(kStartSteps - 1, static_cast<int>(v / step));
}

// A cell while the start line is in view: its kind, speed step and zone.
struct StartCell {
  Kind kind;
  int step;
  int zone;

  static StartCell Of(int index) {
    const int kinds = index / kStartSteps;
    return {Kind::OfStart(kinds % Kind::kStartCount), index % kStartSteps,
            kinds / Kind::kStartCount};
  }
  int index() const { return (zone * Kind::kStartCount + kind.start_index()) * kStartSteps + step; }
};

// Revolutions in gear g from which a gear up at the speed they give leaves
// kDeadRpm or less.
double LockedFrom(int gear) {
  return kLocksAt / (3 - 0.06 * gear);
}

// Revolutions in neutral from which a gear up at any speed up to `v` leaves
// kDeadRpm or less.
double LockedInNeutral(double v) {
  return (10 * v + kLocksAt) / 3 * kSlack;
}

// What one run with the throttle open adds in `gear`.
int Revving(int gear) {
  return gear == 0 ? kRevInNeutral : kRevInGear - 20 * gear;
}

double Up(double x) {
  return x + std::abs(x) * (kSlack - 1);
}

constexpr std::uint32_t kNoOrigin = ~std::uint32_t{0};

// One corner of a cell: largest speed, revolutions and distance, least
// revolutions. Every car of the corner lies below it in all four. `from` is
// the corner it came of, when the way is kept.
struct Corner {
  double v, r, dist, least;
  std::uint32_t from = kNoOrigin;
  bool Covers(const Corner& o) const {
    return v >= o.v && r >= o.r && dist >= o.dist && least <= o.least;
  }
};

// A cell keeps a few corners, not one: the car furthest down the road and
// the car fastest are often not the same, and one corner for both would let
// the fastest start from the furthest's place. When the corners are too
// many, the two nearest each other become one that covers both.
constexpr int kCorners = 4;

struct Reach {
  bool live = false;
  int size = 0;
  std::array<Corner, kCorners + 1> at;

  const Corner* begin() const { return at.data(); }
  const Corner* end() const { return at.data() + size; }
  void Merge(const Corner& added) {
    live = true;
    for (const Corner& c : *this)
      if (c.Covers(added)) return;
    int kept = 0;
    for (int i = 0; i < size; ++i)
      if (!added.Covers(at[i])) at[kept++] = at[i];
    at[kept] = added;
    size = kept + 1;
    if (size > kCorners) Join();
    assert(size <= kCorners);
  }

 private:
  // What joining two corners gives away, in metres: a km/h is worth about
  // three by the finish from where the corners are many.
  static double Cost(const Corner& a, const Corner& b) {
    return 3 * std::abs(a.v - b.v) + std::abs(a.dist - b.dist) +
           0.001 * (std::abs(a.r - b.r) + std::abs(a.least - b.least));
  }
  void Join() {
    int first = 0, second = 1;
    double least_cost = Cost(at[0], at[1]);
    for (int i = 0; i < size; ++i)
      for (int j = i + 1; j < size; ++j)
        if (const double cost = Cost(at[i], at[j]); cost < least_cost) {
          least_cost = cost;
          first = i;
          second = j;
        }
    const Corner joined{std::max(at[first].v, at[second].v), std::max(at[first].r, at[second].r),
                        std::max(at[first].dist, at[second].dist),
                        std::min(at[first].least, at[second].least),
                        at[first].dist >= at[second].dist ? at[first].from : at[second].from};
    int kept = 0;
    for (int i = 0; i < size; ++i)
      if (i != first && i != second && !joined.Covers(at[i])) at[kept++] = at[i];
    at[kept] = joined;
    size = kept + 1;
    // None covers another, or the next join would give away more than it
    // needs.
    assert(std::none_of(begin(), end(), [&](const Corner& c) {
      return std::any_of(begin(), end(), [&](const Corner& d) { return &c != &d && c.Covers(d); });
    }));
  }
};

// What a car faster than the cell's speed step hands down to every step
// below: its revolutions, its distance and least distance before the tick,
// and the least depth of the start line.
struct HandDown {
  bool live = false;
  double r = 0, dist = 0, least_dist = 0;
  int least_z = 0;
  void Merge(const HandDown& other) {
    if (!live) {
      *this = other;
      return;
    }
    r = std::max(r, other.r);
    dist = std::max(dist, other.dist);
    least_dist = std::min(least_dist, other.least_dist);
    least_z = std::min(least_z, other.least_z);
  }
};

struct AtStart {
  bool live = false;
  double v = 0, r = 0, dist = 0;
  double least_dist = 0;
  int least_z = 0;
  HandDown below;
  // In neutral, the most a first gear up can act as if it started from (see
  // Walk); only the cars after the countdown know better than `r`.
  double pump = 0;
  void Merge(double speed, double rpm, double distance, double least_distance, int least_depth,
             double pump_from) {
    if (!live) {
      *this = {true, speed, rpm, distance, least_distance, least_depth, below, pump_from};
      return;
    }
    v = std::max(v, speed);
    r = std::max(r, rpm);
    pump = std::max(pump, pump_from);
    dist = std::max(dist, distance);
    least_dist = std::min(least_dist, least_distance);
    least_z = std::min(least_z, least_depth);
  }
};

// A gear up from r > 0 leaves r + 10 v - kShiftCost up to kShiftPeakRpm and
// 10 v + kShiftAbovePeak - 3 r above: both are 10 v - kShiftCost more than
// min(r, kShiftAbovePeak + kShiftCost - 3 r), which is largest at the peak. Of
// cars from `least` to `most` rpm, that is the most a first gear up acts as
// if it started from.
double PumpFrom(double least, double most) {
  return least <= kShiftPeakRpm ? std::min<double>(most, kShiftPeakRpm)
                                : (kShiftAbovePeak + kShiftCost) - 3 * least * (1 - 1e-9);
}

// The most revolutions any word of clicks at speed `v` leaves in each gear,
// from at most `top` in `gear`; kNone where none reach. In neutral the first
// click that acts is a gear up, which acts as if from at most `pump`.
std::array<double, kTopGear + 1> Walk(int gear, double top, double v, bool locked, double pump) {
  std::array<double, kTopGear + 1> most;
  most.fill(kNone);
  if (locked) {
    for (int g = 0; g <= kTopGear; ++g)
      most[g] = g <= gear ? Up(top * kProduct[g] / kProduct[gear]) : kDeadRpm;
    return most;
  }
  // Every gear as high as it can go: P(g) times the most a gear up or the
  // start can leave in top gear's terms.
  std::array<double, kTopGear + 1> cap;
  for (int g = 0; g <= kTopGear; ++g)
    cap[g] = Up(kProduct[g] * std::max(10 * v + kShiftBaseRpm, top / kProduct[gear]) * kSlack);
  const bool pumps_less = gear == 0 && top > 0 && pump < std::min<double>(top, kShiftPeakRpm);
  if (pumps_less)
    most[1] = std::min(cap[1], Up(std::max(pump + 10 * v - kShiftCost, 0.0)));
  else
    most[gear] = top;
  bool changed = true;
  for (int round = 0; round < 400 && changed; ++round) {
    changed = false;
    for (int g = 0; g <= kTopGear; ++g) {
      const double r = most[g];
      if (r == kNone) continue;
      const int up_to = std::min(g + 1, kTopGear);
      const double up = std::min(
          cap[up_to],
          r > 0 ? Up(std::max(std::min<double>(r, kShiftPeakRpm) + 10 * v - kShiftCost, 0.0)) : r);
      if (up > most[up_to]) {
        most[up_to] = up;
        changed = true;
      }
      if (g == 0) continue;
      const double down = std::min(cap[g - 1], Up(r * (1 + 0.1 * (g - 1))));
      if (down > most[g - 1]) {
        most[g - 1] = down;
        changed = true;
      }
    }
  }
  if (changed)
    for (int g = 0; g <= kTopGear; ++g)
      if (most[g] != kNone) most[g] = cap[g];
  if (pumps_less) most[0] = std::max(most[0], top);
  return most;
}

// Random_Below(n) at each place of the fixed sequence, from 0: the top bits
// of the product of n with the generator's state after k + 1 draws.
class Draws {
 public:
  // The draws used by a generator in `state`, one the countdown reached.
  std::size_t Used(std::uint32_t state) {
    const std::optional<std::size_t> used = states_.DrawsTo(state, kCountdownDraws);
    assert(used.has_value());
    return used.value_or(0);
  }
  int At(std::size_t k, int n) {
    return static_cast<int>((std::uint64_t{states_.After(k + 1)} * static_cast<std::uint32_t>(n)) >>
                            32);
  }

 private:
  // More than the countdown's ticks can draw.
  static constexpr std::size_t kCountdownDraws = 1000;
  GeneratorStates states_;
};

struct RunEnd {
  double rpm;
  std::size_t draws;
};

struct Counted {
  double rpm;
  std::size_t draws;
  int start_line;
};

// Every car after the first race tick. Until then only the throttle acts
// (the gear keys come with the end of the countdown), so the game's own
// rules walk every plan of it: a few hundred distinct cars, all standing in
// neutral, that have used at most a few draws, mostly at a poor start.
std::vector<Counted> AfterCountdown(Draws& draws) {
  std::vector<Race> cars{Race::Started()};
  while (cars.front().race_ticks < 1) {
    std::vector<Race> next;
    for (const Race& race : cars)
      for (bool toggle : {false, true}) {
        Race copy = race;
        if (toggle) copy.ToggleThrottle();
        copy.Tick();
        if (std::find_if(next.begin(), next.end(), [&](const Race& seen) {
              return seen.parts() == copy.parts();
            }) == next.end())
          next.push_back(copy);
      }
    cars = std::move(next);
  }
  std::vector<Counted> counted;
  for (const Race& race : cars)
    counted.push_back({race.car.Rpm, draws.Used(race.car.Random_Seed),
                       static_cast<int>(race.road.Start_Line.Z1)});
  return counted;
}

// A few values without allocating: the bound makes millions of such lists.
template <class T, int kCapacity>
struct Few {
  std::array<T, kCapacity> at;
  int size = 0;
  void Push(T value) {
    assert(size < kCapacity);
    at[size++] = value;
  }
  const T* begin() const { return at.data(); }
  const T* end() const { return at.data() + size; }
};

// At most four ends of one run, sixteen of two.
using Ends = Few<RunEnd, 16>;

// The largest revolutions one run of the engine rules can leave from at most
// `top` before it, per number of draws used, from draw `k` on.
void RunEnds(int gear, double top, std::size_t k, Draws& draws, Ends& out) {
  out.size = 0;
  double before = std::max(0.0, top) * kSlack + Revving(gear);
  if (gear == kTopGear) {
    // Top gear with the throttle open draws for its limit above it and ends
    // below it; only a throttle that is not open keeps it above, where
    // it adds nothing.
    const double kept = std::max(0.0, top) * kSlack;
    out.Push(
        {std::max(std::min<double>(before, kTopGearLimit), std::min<double>(kept, kFirstPullBack)),
         0});
    if (before > kTopGearLimit) out.Push({kTopGearLimit, 1});
    before = kept;
  } else {
    out.Push({std::min<double>(before, kFirstPullBack), 0});
  }
  if (before > kFirstPullBack) {
    const double first = before - 100 * draws.At(k, 10);
    out.Push({std::min<double>(first, kSecondPullBack), 1});
    if (first > kSecondPullBack) out.Push({first - 100 * draws.At(k + 1, 20), 2});
  }
}

// The runs of one tick, one or two, from at most `top`.
void TickEnds(int gear, double top, std::size_t k, int runs, Draws& draws, Ends& ends) {
  Ends one, two;
  ends.size = 0;
  RunEnds(gear, top, k, draws, one);
  for (const RunEnd& first : one) {
    if (runs == 1) {
      ends.Push(first);
      continue;
    }
    RunEnds(gear, first.rpm, k + first.draws, draws, two);
    for (const RunEnd& second : two) ends.Push({second.rpm, first.draws + second.draws});
  }
}

// Revolutions from `least` to `most` after a run, with the draws it used.
struct Span {
  double least, most;
  std::size_t draws;
};

using Spans = Few<Span, 3>;

// One run of the engine rules below top gear from revolutions from `least`
// to `most`, whatever the throttle: what it can leave, per draws used. A run
// that starts above kFirstPullBack whatever the throttle draws at least once,
// and twice if it is still above kSecondPullBack after the first.
void RunSpan(int gear, double least, double most, std::size_t k, Draws& draws, Spans& out) {
  out.size = 0;
  const double low = std::max(0.0, least * (1 - 1e-9) - 100);
  const double high = std::max(0.0, most) * kSlack + Revving(gear);
  if (low <= kFirstPullBack) out.Push({low, std::min<double>(high, kFirstPullBack), 0});
  if (high > kFirstPullBack) {
    const int first = 100 * draws.At(k, 10);
    const double first_low = std::max<double>(low, kFirstPullBack) - first;
    if (first_low <= kSecondPullBack)
      out.Push({first_low, std::min<double>(high - first, kSecondPullBack), 1});
    if (high - first > kSecondPullBack) {
      const int second = 100 * draws.At(k + 1, 20);
      out.Push({std::max<double>(first_low, kSecondPullBack) - second, high - first - second, 2});
    }
  }
}

}  // namespace

// States by draws used and kind, each cell made once and cleared after use.
// A row is made of blocks of `kBlock` cells, each made when a cell of it is
// first used: most rows use few of their blocks.
template <class Cell, int kCells, int kBlock = kCells>
class Cells {
  static_assert(kCells % kBlock == 0);
  using Block = std::array<Cell, kBlock>;

 public:
  using Row = std::array<std::unique_ptr<Block>, kCells / kBlock>;
  Cell& At(std::size_t draws, int cell) { return At(RowOf(draws), draws, cell); }
  // The row of `draws`, for several cells of it in a row (no other row may
  // be made meanwhile).
  Row& RowOf(std::size_t draws) {
    while (rows_.size() <= draws) rows_.emplace_back();
    return rows_[draws];
  }
  Cell& At(Row& row, std::size_t draws, int cell) { return At(row, draws, cell, live_); }
  // For threads that each fill rows of their own, made beforehand: the cells
  // first used go to `live` instead, for Adopt.
  Cell& At(std::size_t draws, int cell, std::vector<std::pair<std::uint32_t, int>>& live) {
    assert(draws < rows_.size());
    return At(rows_[draws], draws, cell, live);
  }
  // Takes in the cells a thread first used, emptying `live`. Only the order
  // of the cells within a row tells, so the threads' order does not.
  void Adopt(std::vector<std::pair<std::uint32_t, int>>& live) {
    live_.insert(live_.end(), live.begin(), live.end());
    live.clear();
  }
  // The cell if it is live, or null.
  const Cell* Find(std::size_t draws, int cell) const {
    if (draws >= rows_.size() || !rows_[draws][cell / kBlock]) return nullptr;
    const Cell& at = (*rows_[draws][cell / kBlock])[cell % kBlock];
    return at.live ? &at : nullptr;
  }
  // Row by row, which keeps the cells of a row together in the cache.
  template <class Visit>
  void ForEach(Visit&& visit) {
    std::vector<std::uint32_t> first(rows_.size() + 1, 0);
    for (const auto& entry : live_) ++first[entry.first + 1];
    for (std::size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
    sorted_.resize(live_.size());
    for (const auto& entry : live_) sorted_[first[entry.first]++] = entry;
    std::swap(live_, sorted_);
    for (const auto& [draws, cell] : live_) visit(std::size_t{draws}, cell, Get(draws, cell));
  }
  // Forgets the live cells, every one of which was emptied where it was
  // last read: on the threads, which clearing them here would leave idle.
  void Forget() {
    assert(std::all_of(live_.begin(), live_.end(),
                       [&](const auto& entry) { return !Get(entry.first, entry.second).live; }));
    live_.clear();
  }

 private:
  Cell& At(Row& row, std::size_t draws, int cell,
           std::vector<std::pair<std::uint32_t, int>>& live) {
    std::unique_ptr<Block>& block = row[cell / kBlock];
    if (!block) block = std::make_unique<Block>();
    Cell& at = (*block)[cell % kBlock];
    if (!at.live) live.push_back({static_cast<std::uint32_t>(draws), cell});
    return at;
  }
  Cell& Get(std::size_t draws, int cell) { return (*rows_[draws][cell / kBlock])[cell % kBlock]; }
  std::vector<Row> rows_;
  std::vector<std::pair<std::uint32_t, int>> live_, sorted_;
};

std::int32_t LowerBoundTicks(double target) {
  const std::vector<double> furthest = Relax(target).furthest;
  return furthest.back() >= target ? static_cast<std::int32_t>(furthest.size() - 1) : 0;
}

std::int32_t Relaxed::BoundFor(double dist) const {
  const auto reached = std::find_if(furthest.begin(), furthest.end(),
                                    [dist](double metres) { return metres >= dist; });
  return reached == furthest.end() ? 0 : static_cast<std::int32_t>(reached - furthest.begin());
}

std::int32_t Relaxed::Bound() const {
  const std::int32_t last = static_cast<std::int32_t>(furthest.size() - 1);
  return furthest.back() >= target ? last : last + 1;
}

namespace {

// A state after a tick on the way of the relaxation's races: its cell and
// the state it came of.
struct WayState {
  std::uint32_t from;
  std::uint32_t draws;
  Kind kind;
};

// Only races that could still cover the target within `finish_by` race ticks
// at no more than `top_speed`, which no race exceeds; and, with `ways`, the
// states after each tick with where they came from.
struct Pruning {
  std::int32_t finish_by = 0;
  double top_speed = 0;
  std::vector<std::vector<WayState>>* ways = nullptr;
};

using RoadCells = Cells<Reach, Kind::kCount>;
using StartCells = Cells<AtStart, kStartCells, kStartCells / kZones>;

// A state a tick starts from: its kind and draws used, its largest speed and
// revolutions, its least revolutions if locked, the most a first gear up in
// neutral acts as if from (PumpFrom), and the runs of the engine rules in
// the tick.
struct Before {
  Kind kind;
  std::size_t draws;
  double v, r, least, pump;
  int runs;
  // Neutral keeps the speed less one.
  double slower() const { return std::max(0.0, v - 1); }
};

// A start cell's successor still in view of the line, by kind and draws
// used, before it is spread over the speed steps.
struct Spread {
  Kind to;
  std::size_t used;
  double v, r;
};

// A thread's room for the work of one state, kept from state to state, and
// what its states after a tick reach.
struct Scratch {
  Draws draws;
  Spans spans;
  Ends ends;
  std::vector<Spread> spread;
  double top_speed = 0, most = 0, start_fastest = 0;
  std::size_t most_used = 0;
  // The cells it first used, in order, when it files rows.
  std::vector<std::pair<std::uint32_t, int>> live, start_live;
  // The start cells of its rows that hand down to the steps below.
  std::vector<std::pair<std::size_t, int>> handing;
};

// A road cell a tick starts from, and the first of its corners' places on
// the way kept.
struct Source {
  std::size_t draws;
  int index;
  Reach* cell;  // emptied once read
  std::uint32_t first_way;
};

// A road cell's successor, before it is filed: its row, cell and corner.
struct Made {
  std::uint32_t used;
  int index;
  Corner corner;
};

// A start cell a tick starts from.
struct StartSource {
  std::size_t draws;
  int index;
  AtStart* cell;  // emptied once read
};

// A start cell's successor still in view of the line, before it is filed:
// its row and cell, what it merges and what it hands down.
struct MadeAtStart {
  std::uint32_t used;
  int index;
  double v, r, dist, least_dist;
  int z;
  HandDown below;
};

// The relaxation's cells after each race tick, worked out tick by tick.
class Relaxation {
 public:
  // The cells after the first race tick: every car the countdown leaves.
  Relaxation(double target, const Pruning& pruning, ThreadPool& pool)
      : target_(target), pruning_(pruning), pool_(pool), scratch_(pool.Size()) {
    relaxed_.target = target;
    relaxed_.furthest = {0, 0};
    for (const Counted& race : AfterCountdown(scratch_.front().draws)) {
      const Kind kind = race.rpm > 0 ? Kind::Free(0) : Kind::Still();
      start_.At(race.draws, StartCell{kind, 0, Zone(1, race.start_line)}.index())
          .Merge(0, race.rpm, 0, 0, race.start_line, PumpFrom(race.rpm, race.rpm));
    }
  }

  // The cells after `tick` from those after the tick before; returns the
  // furthest any race is after it.
  double Advance(std::int32_t tick) {
    tick_ = tick;
    if (pruning_.ways) pruning_.ways->resize(tick);
    most_ = 0;
    start_step_ = StartStepAfter(tick, start_fastest_);
    start_fastest_ = 0;
    FromEveryCell();
    relaxed_.furthest.push_back(most_);
    std::swap(now_, next_);
    std::swap(start_, next_start_);
    next_.Forget();
    next_start_.Forget();
    return most_;
  }

  // The cells after the last tick worked out: after the start line, while
  // it is in view, and the speed step of the latter.
  RoadCells& road() { return now_; }
  StartCells& start() { return start_; }
  double start_step() const { return start_step_; }
  Relaxed& relaxed() { return relaxed_; }

 private:
  // Every state one tick on from `before`: `emit` gets its kind, draws used,
  // speed, revolutions and least revolutions.
  template <class Emit>
  void Successors(const Before& before, Scratch& s, Emit&& emit) {
    const int gear = before.kind.gear();
    const bool locked_in_gear = gear > 0 && before.kind.locked();
    if (before.runs == 1 && gear < kTopGear &&
        (locked_in_gear || (before.kind.locked() && before.least >= LockedInNeutral(before.v))))
      FromLocked(before, s, emit);
    else
      FromTheWalk(before, s, emit);
  }

  // Locked in gear, or in neutral with revolutions so high for the speed
  // that every gear up throws them below zero: the car keeps them, times the
  // gear downs, in its gear or one below, or goes below zero, which the run
  // clears to 0. Kept revolutions stay above their least, so a run above
  // kFirstPullBack must draw and cannot end at 0.
  template <class Emit>
  void FromLocked(const Before& before, Scratch& s, Emit& emit) {
    const int gear = before.kind.gear();
    const double slower = before.slower();
    const double slower_locks = LockedInNeutral((SpeedStep(slower) + 1) * kSpeedStep);
    const double least = gear > 0 ? std::max(before.least, LockedFrom(gear)) : before.least;
    for (int g = 0; g <= gear; ++g) {
      const double times = kProduct[g] / kProduct[gear];
      if (g == 0 && gear > 0) {
        IntoNeutral(before, least, times, s, emit);
        continue;
      }
      RunSpan(g, least * times * (1 - 1e-9), Up(before.r * times), before.draws, s.draws, s.spans);
      for (const Span& span : s.spans) {
        const std::size_t used = before.draws + span.draws;
        if (g == 0) {
          if (span.least <= 0) emit(Kind::Still(), used, before.v, 0.0, 0.0);
          TurningInNeutral(used, slower, slower_locks, span.least, span.most, emit);
          continue;
        }
        if (span.least < LockedFrom(g)) {
          const double free_rpm = std::min(span.most, LockedFrom(g));
          emit(Kind::Free(g), used, 0.006 * g * free_rpm * kSlack, free_rpm, 0.0);
        }
        if (span.most >= LockedFrom(g))
          emit(Kind::Locked(g), used, 0.006 * g * span.most * kSlack, span.most,
               std::max(span.least, LockedFrom(g)));
      }
    }
    emit(Kind::Still(), before.draws, before.v, 0.0, 0.0);
    for (int g = 1; g <= kTopGear; ++g) emit(Kind::Free(g), before.draws, 0.0, 0.0, 0.0);
  }

  // A car locked in gear going to neutral, from at least `least` rpm times
  // `times`. In gear the speed follows the revolutions, so the cars of the
  // cell slower than its fastest turn slower, and in neutral they keep their
  // speed less one: each speed step gets only the revolutions of its own
  // speeds. (Slower cars all in one step below the fastest would lend the
  // fastest's speed to revolutions as low as the cell's least, a slow car's,
  // from which a word of clicks pumps as well as from any.)
  template <class Emit>
  void IntoNeutral(const Before& before, double least, double times, Scratch& s, Emit& emit) {
    const int gear = before.kind.gear();
    const double slower = before.slower();
    const double per_kmh = 1 / (0.006 * gear);
    const int slowest = SpeedStep(std::max(0.0, least / per_kmh / kSlack - 1));
    const int fastest = SpeedStep(slower);
    for (int step = slowest; step <= fastest; ++step) {
      const double low = std::max(least, (step * kSpeedStep + 1) * per_kmh * (1 - 1e-9));
      const double high =
          step == kSpeedSteps - 1
              ? before.r
              : std::min(before.r, ((step + 1) * kSpeedStep + 1) * per_kmh * kSlack);
      if (low > high) continue;
      const double speed = std::min(slower, std::nextafter((step + 1) * kSpeedStep, 0.0));
      const double locks = LockedInNeutral((step + 1) * kSpeedStep);
      RunSpan(0, low * times * (1 - 1e-9), Up(high * times), before.draws, s.draws, s.spans);
      for (const Span& span : s.spans) {
        const std::size_t used = before.draws + span.draws;
        if (span.least <= 0) emit(Kind::Still(), used, before.v, 0.0, 0.0);
        TurningInNeutral(used, speed, locks, span.least, span.most, emit);
      }
    }
  }

  // A car that is not locked: the most the walk of clicks leaves in each
  // gear, then the tick's runs of the engine rules.
  template <class Emit>
  void FromTheWalk(const Before& before, Scratch& s, Emit& emit) {
    const double slower = before.slower();
    const double slower_locks = LockedInNeutral((SpeedStep(slower) + 1) * kSpeedStep);
    const int gear = before.kind.gear();
    const std::array<double, kTopGear + 1> most =
        Walk(gear, before.r, before.v, gear > 0 && before.kind.locked(), before.pump);
    for (int g = 0; g <= kTopGear; ++g) {
      if (most[g] == kNone) continue;
      TickEnds(g, most[g], before.draws, before.runs, s.draws, s.ends);
      for (const RunEnd& end : s.ends) {
        const std::size_t used = before.draws + end.draws;
        if (g == 0) {
          if (end.draws == 0) emit(Kind::Still(), used, before.v, 0.0, 0.0);
          TurningInNeutral(used, slower, slower_locks, 0.0, end.rpm, emit);
          continue;
        }
        const double free_rpm = std::min(end.rpm, LockedFrom(g));
        emit(Kind::Free(g), used, 0.006 * g * free_rpm * kSlack, free_rpm, 0.0);
        if (end.rpm >= LockedFrom(g))
          emit(Kind::Locked(g), used, 0.006 * g * end.rpm * kSlack, end.rpm, LockedFrom(g));
      }
    }
  }

  // A car turning in neutral at `speed`, from `least` to `most` rpm: locked
  // from `locks` rpm on.
  template <class Emit>
  static void TurningInNeutral(std::size_t used, double speed, double locks, double least,
                               double most, Emit& emit) {
    if (most >= locks) emit(Kind::Locked(0), used, speed, most, std::max(least, locks));
    if (least < locks) emit(Kind::Free(0), used, speed, std::min(most, locks), least);
  }

  // Whether a state after the tick at `v` and `dist` metres is kept, or
  // pruned; counted in the top speed and the furthest if kept.
  bool Kept(Scratch& s, double v, double dist) const {
    s.top_speed = std::max(s.top_speed, v);
    if (pruning_.finish_by > 0 &&
        dist + (pruning_.finish_by - tick_) * pruning_.top_speed / 60 * kSlack < target_)
      return false;
    s.most = std::max(s.most, dist);
    return true;
  }

  // The tick from every cell, most of the relaxation's work. The cells'
  // successors are worked out on every thread, a run of cells each, and
  // filed by rows of draws used, each row by one thread: every cell then
  // takes its corners in the order of one thread working alone, the road's
  // cells before the start's, which Reach::Merge depends on (and the next
  // tick's order of cells within a row on the order they were first used).
  void FromEveryCell() {
    road_sources_.clear();
    start_sources_.clear();
    std::vector<WayState>* ways = pruning_.ways ? &(*pruning_.ways)[tick_ - 1] : nullptr;
    now_.ForEach([&](std::size_t k, int index, Reach& cell) {
      road_sources_.push_back(
          {k, index, &cell, ways ? static_cast<std::uint32_t>(ways->size()) : 0});
      if (ways)
        for (const Corner& from : cell)
          ways->push_back({from.from, static_cast<std::uint32_t>(k), Kind::Of(index)});
    });
    start_.ForEach([&](std::size_t k, int index, AtStart& cell) {
      start_sources_.push_back({k, index, &cell});
    });
    const int parts = pool_.Size();
    auto chunks_of = [parts](std::size_t sources) {
      return parts == 1 ? std::min<std::size_t>(sources, 1)
                        : std::min(sources, static_cast<std::size_t>(parts) * 16);
    };
    const std::size_t road_chunks = chunks_of(road_sources_.size());
    const std::size_t chunks = road_chunks + chunks_of(start_sources_.size());
    made_.resize(std::max(made_.size(), chunks * parts));
    start_made_.resize(std::max(start_made_.size(), chunks * parts));
    std::atomic<std::size_t> taken{0};
    pool_.Run([&](int worker) {
      Scratch& s = scratch_[worker];
      for (std::size_t chunk; (chunk = taken++) < chunks;) {
        std::vector<Made>* road = &made_[chunk * parts];
        std::vector<MadeAtStart>* start = &start_made_[chunk * parts];
        for (int part = 0; part < parts; ++part) {
          road[part].clear();
          start[part].clear();
        }
        auto keep = [&](Kind to, std::size_t used, double v, double r, double least, double dist,
                        std::uint32_t origin) {
          if (!Kept(s, v, dist)) return;
          road[used % parts].push_back({static_cast<std::uint32_t>(used),
                                        to.AtSpeed(v).index(),
                                        {v, r, dist, least, origin}});
          s.most_used = std::max(s.most_used, used);
        };
        if (chunk < road_chunks) {
          const std::size_t first = road_sources_.size() * chunk / road_chunks;
          const std::size_t last = road_sources_.size() * (chunk + 1) / road_chunks;
          for (std::size_t i = first; i < last; ++i) {
            FromTheRoad(road_sources_[i], ways, s, keep);
            *road_sources_[i].cell = {};
          }
        } else {
          const std::size_t at = chunk - road_chunks, of = chunks - road_chunks;
          const std::size_t first = start_sources_.size() * at / of;
          const std::size_t last = start_sources_.size() * (at + 1) / of;
          for (std::size_t i = first; i < last; ++i) {
            FromTheStart(start_sources_[i], s, keep,
                         [&](std::size_t used, const MadeAtStart& made) {
                           start[used % parts].push_back(made);
                           s.most_used = std::max(s.most_used, used);
                         });
            *start_sources_[i].cell = {};
          }
        }
      }
    });
    std::size_t most_used = 0;
    for (Scratch& s : scratch_) {
      most_used = std::max(most_used, s.most_used);
      relaxed_.top_speed = std::max(relaxed_.top_speed, s.top_speed);
      most_ = std::max(most_, s.most);
      start_fastest_ = std::max(start_fastest_, s.start_fastest);
      s.top_speed = s.most = s.start_fastest = 0;
      s.most_used = 0;
    }
    next_.RowOf(most_used);
    next_start_.RowOf(most_used);
    pool_.Run([&](int part) {
      Scratch& s = scratch_[part];
      s.handing.clear();
      for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        for (const Made& made : made_[chunk * parts + part])
          next_.At(made.used, made.index, s.live).Merge(made.corner);
        for (const MadeAtStart& made : start_made_[chunk * parts + part]) {
          AtStart& cell = next_start_.At(made.used, made.index, s.start_live);
          cell.Merge(made.v, made.r, made.dist, made.least_dist, made.z, made.r);
          if (!made.below.live) continue;
          if (!cell.below.live) s.handing.push_back({made.used, made.index});
          cell.below.Merge(made.below);
        }
      }
      // Its rows are whole now, and the steps below hand down within a row.
      HandDownTheStartSteps(s);
    });
    for (Scratch& s : scratch_) {
      next_.Adopt(s.live);
      next_start_.Adopt(s.start_live);
    }
  }

  // A road cell's tick, one run of the engine: `keep` gets each state after
  // it with its distance and the corner it came of on the way kept.
  template <class KeepState>
  void FromTheRoad(const Source& source, bool ways, Scratch& s, KeepState& keep) {
    const Kind kind = Kind::Of(source.index);
    std::uint32_t parent = source.first_way;
    for (const Corner& from : *source.cell) {
      const std::uint32_t origin = ways ? parent++ : kNoOrigin;
      Successors({kind, source.draws, from.v, from.r, from.least, PumpFrom(from.least, from.r), 1},
                 s, [&](Kind to, std::size_t used, double v, double r, double least) {
                   keep(to, used, v, r, least, from.dist + v / 60 * kSlack, origin);
                 });
    }
  }

  // A start cell's tick, two runs of the engine: `keep` gets each state
  // after it, and `stay` each start cell a car still in view of the line
  // lies in. Its race step moves the line by five times the distance
  // before it, unless it finds it at 450, which ends the start.
  //
  // A start cell's successors by kind and draws used: their largest speed
  // and revolutions, which come from one end in gear and share the speed in
  // neutral, so spreading the largest over the speed steps below it makes
  // the same cells as spreading each end.
  template <class KeepState, class Stay>
  void FromTheStart(const StartSource& source, Scratch& s, KeepState& keep, Stay&& stay) {
    const AtStart& from = *source.cell;
    const bool may_stay = from.least_z < 450;
    const int z = from.least_z + static_cast<int>(5 * from.least_dist * (1 - 1e-9));
    s.spread.clear();
    Successors({StartCell::Of(source.index).kind, source.draws, from.v, from.r, 0, from.pump, 2}, s,
               [&](Kind to, std::size_t used, double v, double r, double least) {
                 keep(to, used, v, r, least, from.dist + v / 60 * kSlack, kNoOrigin);
                 if (!may_stay) return;
                 // Start cells keep no least revolutions.
                 if (to.gear() == 0 && to.locked()) to = Kind::Free(0);
                 for (Spread& at : s.spread)
                   if (at.to == to && at.used == used) {
                     at.v = std::max(at.v, v);
                     at.r = std::max(at.r, r);
                     return;
                   }
                 s.spread.push_back({to, used, v, r});
               });
    for (const auto& [to, used, v, r] : s.spread) {
      // The car is at some speed up to v: one cell per speed step, each
      // sure of its step's lowest speed. The steps below the top one get
      // theirs when the tick is done.
      const int top = StartStep(v, start_step_);
      s.start_fastest = std::max(s.start_fastest, v);
      const double per_rpm = to.gear() > 0 ? 1 / (0.006 * to.gear()) : 0;
      const double rpm = to.gear() > 0 ? std::min(r, Up(v * per_rpm)) : r;
      stay(used, MadeAtStart{static_cast<std::uint32_t>(used),
                             StartCell{to, top, Zone(tick_, z)}.index(),
                             v,
                             rpm,
                             from.dist + v / 60 * kSlack,
                             from.least_dist + top * start_step_ / 60 * (1 - 1e-9),
                             z,
                             {top > 0, r, from.dist, from.least_dist, z}});
    }
  }

  // Every step below a start cell of the thread's rows that hands down, as
  // if each car faster than the step had been spread over it.
  void HandDownTheStartSteps(Scratch& s) {
    std::vector<std::pair<std::size_t, int>>& handing = s.handing;
    std::sort(handing.begin(), handing.end(), std::greater<>());
    for (std::size_t i = 0; i < handing.size();) {
      const auto [used, index] = handing[i];
      const StartCell top = StartCell::Of(index);
      const int gear = top.kind.gear();
      const double per_rpm = gear > 0 ? 1 / (0.006 * gear) : 0;
      // The cells of the steps below are those of the lowest step onwards.
      const int first = StartCell{top.kind, 0, top.zone}.index();
      HandDown carry;
      for (int step = top.step; step >= 0; --step) {
        AtStart& cell = next_start_.At(used, first + step, s.start_live);
        if (carry.live) {
          const double low = step * start_step_;
          const double high = (step + 1) * start_step_;
          const double r = gear > 0 ? std::min(carry.r, Up(high * per_rpm)) : carry.r;
          cell.Merge(high, r, carry.dist + high / 60 * kSlack,
                     carry.least_dist + low / 60 * (1 - 1e-9), carry.least_z, r);
        }
        if (cell.below.live) carry.Merge(cell.below);
        cell.below = {};
      }
      // The cells handed down to are done with.
      while (i < handing.size() && handing[i].first == used && handing[i].second >= first) ++i;
    }
  }

  const double target_;
  const Pruning pruning_;
  ThreadPool& pool_;
  Relaxed relaxed_;
  // After the start line, and while it is in view: after the tick before
  // and after this one.
  RoadCells now_, next_;
  StartCells start_, next_start_;
  // The speed step of the start cells, and the fastest of them.
  double start_step_ = kCoarseStep, start_fastest_ = 0;
  std::int32_t tick_ = 1;
  // The furthest after this tick.
  double most_ = 0;
  // Each thread's room for its work, the first thread's also for the start.
  std::vector<Scratch> scratch_;
  // The road cells a tick starts from, in order, and what their runs of
  // cells make, per run and row of draws used.
  std::vector<Source> road_sources_;
  std::vector<StartSource> start_sources_;
  std::vector<std::vector<Made>> made_;
  std::vector<std::vector<MadeAtStart>> start_made_;
};

// The relaxation, with `check` shown the cells after each race tick from the
// first, after the start line and while it is in view; it ends the work if
// it returns true.
template <class Check>
Relaxed Work(double target, const std::function<bool()>& stop, Check&& check, int threads,
             const Pruning& pruning = {}) {
  ThreadPool pool(threads);
  Relaxation relaxation(target, pruning, pool);
  auto checked = [&](std::int32_t tick) {
    return check(tick, relaxation.road(), relaxation.start(), relaxation.start_step());
  };
  if (checked(1)) return std::move(relaxation.relaxed());
  for (std::int32_t tick = 2; tick < 100000; ++tick) {
    const double most = relaxation.Advance(tick);
    if (checked(tick) || most >= target || (stop && stop())) break;
  }
  return std::move(relaxation.relaxed());
}

// The kind of a car, at no speed step.
Kind KindOf(const Kept& race) {
  if (race.gear == 0) return race.rpm == 0 ? Kind::Still() : Kind::Free(0);
  return race.rpm >= LockedFrom(race.gear) ? Kind::Locked(race.gear) : Kind::Free(race.gear);
}

}  // namespace

Relaxed Relax(double target, const std::function<bool()>& stop, int threads) {
  return Work(
      target, stop, [](std::int32_t, const auto&, const auto&, double) { return false; }, threads);
}

Sketch SketchRace(double target, std::int32_t finish_by, double top_speed,
                  const std::function<bool()>& stop, int threads) {
  std::vector<std::vector<WayState>> ways;
  Sketch sketch;
  std::optional<WayState> last;
  auto check = [&](std::int32_t tick, auto& after, const auto&, double) {
    if (tick < finish_by) return false;
    after.ForEach([&](std::size_t draws, int index, const Reach& cell) {
      for (const Corner& corner : cell)
        if (corner.dist > sketch.furthest) {
          sketch.furthest = corner.dist;
          last = WayState{corner.from, static_cast<std::uint32_t>(draws), Kind::Of(index)};
        }
    });
    return true;
  };
  Work(target, stop, check, threads, {finish_by, top_speed, &ways});
  if (!last) return sketch;
  for (std::int32_t tick = finish_by;; --tick) {
    Waypoint& at = sketch.way.emplace_back();
    at.tick = tick;
    at.draws = last->draws;
    at.gear = last->kind.gear();
    at.turning = at.gear == 0 && !last->kind.still();
    if (last->from == kNoOrigin) break;
    last = ways[tick - 1][last->from];
  }
  std::reverse(sketch.way.begin(), sketch.way.end());
  return sketch;
}

std::vector<Outside> FirstOutside(const std::vector<std::vector<Kept>>& races, int threads) {
  std::vector<Outside> outside(races.size(), Outside{0, ""});
  // Whether the car after `tick` lies in a kept state.
  auto inside = [](const Kept& race, const auto& after, const auto& at_start, double step) {
    const Kind kind = KindOf(race);
    if (race.counting) {
      // A cell's zone is that of its least depth of the line, which may be
      // below the car's own.
      for (int zone = 0; zone < kZones; ++zone) {
        const AtStart* cell =
            at_start.Find(race.draws, StartCell{kind, StartStep(race.speed, step), zone}.index());
        if (cell && race.speed <= cell->v && race.rpm <= cell->r && race.dist <= cell->dist &&
            cell->least_dist <= race.dist && cell->least_z <= race.start_line &&
            PumpFrom(race.rpm, race.rpm) <= cell->pump)
          return true;
      }
      return false;
    }
    // Neutral cells are kept by the speed of the fastest car in them.
    std::vector<Kind> kinds{kind};
    if (race.gear == 0) {
      kinds.clear();
      for (int step = 0; step < kSpeedSteps; ++step) {
        if (race.rpm == 0) kinds.push_back(Kind::Still().AtSpeedStep(step));
        if (race.rpm > 0) kinds.push_back(Kind::Free(0).AtSpeedStep(step));
        if (race.rpm > 0) kinds.push_back(Kind::Locked(0).AtSpeedStep(step));
      }
    }
    for (Kind at : kinds)
      if (const Reach* cell = after.Find(race.draws, at.index()))
        for (const Corner& corner : *cell)
          if (corner.Covers({race.speed, race.rpm, race.dist, race.rpm})) return true;
    return false;
  };
  // Ends the work once every race has left the kept states or run out.
  auto check = [&](std::int32_t tick, const auto& after, const auto& at_start, double step) {
    bool more = false;
    for (std::size_t i = 0; i < races.size(); ++i) {
      if (tick > static_cast<std::int32_t>(races[i].size()) || outside[i].first != 0) continue;
      const Kept& race = races[i][tick - 1];
      if (inside(race, after, at_start, step)) {
        more = more || tick < static_cast<std::int32_t>(races[i].size());
        continue;
      }
      char what[200];
      std::snprintf(what, sizeof what,
                    "gear %d, %.17g rpm, %.17g km/h, %.17g m, %zu draws%s (start line at %d)",
                    race.gear, race.rpm, race.speed, race.dist, race.draws,
                    race.counting ? ", start line in view" : "", race.start_line);
      outside[i] = {tick, what};
    }
    return !more;
  };
  Work(1e9, {}, check, threads);
  return outside;
}

std::vector<std::uint64_t> CellDigests(std::int32_t ticks, int threads) {
  std::vector<std::uint64_t> digests;
  auto check = [&](std::int32_t tick, auto& after, auto& at_start, double step) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    auto mix = [&h](auto value) {
      std::uint64_t word = 0;
      static_assert(sizeof value <= sizeof word);
      std::memcpy(&word, &value, sizeof value);
      h ^= word + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
      h *= 0xFF51AFD7ED558CCDull;
    };
    mix(step);
    after.ForEach([&](std::size_t draws, int index, const Reach& cell) {
      mix(draws);
      mix(index);
      for (const Corner& c : cell)
        for (double value : {c.v, c.r, c.dist, c.least, static_cast<double>(c.from)}) mix(value);
    });
    at_start.ForEach([&](std::size_t draws, int index, const AtStart& cell) {
      mix(draws);
      mix(index);
      for (double value : {cell.v, cell.r, cell.dist, cell.least_dist, cell.pump, cell.below.r,
                           cell.below.dist, cell.below.least_dist})
        mix(value);
      mix(cell.least_z);
      mix(cell.below.least_z);
    });
    digests.push_back(h);
    return tick >= ticks;
  };
  Work(1e9, {}, check, threads);
  return digests;
}

}  // namespace Unit1::fastest
