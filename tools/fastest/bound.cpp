#include "tools/fastest/bound.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "race/race_car.h"
#include "tools/fastest/car.h"
#include "tools/fastest/generator.h"

namespace Unit1::fastest {

// The relaxation. Every race is followed by a few numbers after each tick
// that are never below the race's own: its speed v, its distance, and the
// largest revolutions R it can have in the gear it is in.
//
// * Clicks between two ticks, at the tick's speed v: of all revolutions r up
//   to R, a gear up leaves at most min(R, 8000) + 10 v - 3000 (r + 10 v - 3000
//   up to 8000, 10 v + 29000 - 3 r above, 0 or less left alone), and a gear
//   down into gear g multiplies by 1 + 0.1 g. Walking these rules to their
//   fixed point gives, for each gear, the most revolutions any word of clicks
//   can leave there: at low speed every gear up costs up to 3000 - 10 v.
//   Both rules for a gear up are 10 v - 3000 more than min(r, 32000 - 3 r):
//   cars in neutral that are all above 8000, such as those after the
//   countdown that drew, start their first gear up from less than 8000.
// * Locked: once a tick leaves revolutions r in gear g with
//   3 r >= 10 v + 29500, which in gear is r >= 29500 / (3 - 0.06 g), every
//   gear up throws them to -500 or less, where nothing brings them back above
//   0 before the tick; in gears h below g the walk leaves r P(h) / P(g), where
//   P(g) is the product of the gear-down factors from sixth to g. Such a state
//   is kept apart as locked, with the least revolutions any car in it has
//   (at least the threshold), and so is neutral above 3 r >= 10 v + 29500 for
//   every speed of its speed step. A locked car either keeps its revolutions
//   times the gear downs, never below their least, or goes below zero, which
//   the next run clears to 0: in neutral the car then keeps its speed at
//   0 rpm. So a locked car cannot turn in neutral below its least before the
//   next tick, nor can a run from above 10000 (even with the throttle closed)
//   end without a draw, or at 0 rpm: a boost is followed by a tick at 0 rpm
//   or by one still locked, never straight by the revving for the next. In
//   gear the speed follows the revolutions, so a locked car that goes to
//   neutral turns at least as fast as its speed says: each speed step there
//   gets only the revolutions of its own speeds.
// * A run of the engine rules adds at most 500 in neutral and 150 - 20 g in
//   gear g. Above 10000 the first pull-back takes 100 times the next draw of
//   Random_Below(10), above 11000 after it the second 100 times the next
//   Random_Below(20); in sixth with the throttle open, above 8500 the
//   revolutions drop to 8500 or less and use one draw, so there only a
//   throttle that is not open (which adds nothing) stays above 8500 without
//   a draw. The draws are one fixed sequence, so the bound follows, per
//   number of draws used, which draws a pull-back meets: a run that uses none
//   ends at 10000 or less, one that uses one at 11000 or less; every value
//   below these is let through as well.
// * In gear the new speed is 0.006 g times the revolutions; in neutral the
//   speed keeps its value at 0 rpm and falls by 1 otherwise. Any neutral tick
//   that uses no draw may end at 0 rpm.
// * While the start line is in view the tick runs the engine twice. That
//   needs the start line short of 450, so the distance two ticks earlier
//   below 20 m: the distance of such a tick is capped accordingly.
// * Heat is left out: a race may run hot as long as it likes.
// * While the start line is in view, cells keep no least revolutions: there
//   every kind is taken as free below its largest.
// The first race tick ends the countdown, in which only the throttle acts:
// every car after it is worked out with the game's own rules, standing in
// neutral. The bound keeps, per phase, draws used and kind of state (gear,
// locked or not, and in neutral the speed to within 10 km/h), a few corners
// (v, R, distance, least revolutions of a locked state) that every race in
// the state lies below: every step above is monotone in them (larger
// values, or a smaller least, only let more through), and two corners
// joined into one that covers both only let more through, so they bound
// every race.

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

// Kinds of state after a tick: free in gear 1 to 6, locked in gear 1 to 6,
// then neutral turning, neutral at 0 rpm and neutral locked (turning so fast
// for the speed that every gear up throws the revolutions below zero), each
// by speed in steps of kSpeedStep.
constexpr int kLocked = 6;
constexpr int kNeutral = 12;
constexpr double kSpeedStep = 10;
constexpr int kSpeedSteps = 64;
constexpr int kStill = kNeutral + kSpeedSteps;
constexpr int kNeutralLocked = kStill + kSpeedSteps;
constexpr int kKinds = kNeutralLocked + kSpeedSteps;

int SpeedStep(double v) {
  return std::min(kSpeedSteps - 1, static_cast<int>(v / kSpeedStep));
}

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
constexpr int kBaseKinds = kNeutral + 2;
constexpr int kStartSteps = 120;
constexpr std::int32_t kFineTicks = 20;
constexpr double kFinestStep = 0.25;
constexpr double kCoarseStep = 2;
// The line starts at 350 and ends the phase at 450: twenty zones below it,
// one from there on.
constexpr int kZoneDepth = 5;
constexpr int kZones = 100 / kZoneDepth + 1;
constexpr int kStartCells = kZones * kBaseKinds * kStartSteps;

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

// `kind` is one of the kinds without speed steps: a gear kind, kNeutral or
// kStill.
int StartCell(int kind, int step, int zone) {
  const int base = kind < kNeutral ? kind : kind == kNeutral ? kNeutral : kNeutral + 1;
  return (zone * kBaseKinds + base) * kStartSteps + step;
}

// Revolutions in gear g from which a gear up at the speed they give leaves
// -500 or less.
double LockedFrom(int gear) {
  return kLocksAt / (3 - 0.06 * gear);
}

// Revolutions in neutral from which a gear up at any speed up to `v` leaves
// -500 or less.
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

// A gear up from r > 0 leaves r + 10 v - 3000 up to 8000 and
// 10 v + 29000 - 3 r above: both are 10 v - 3000 more than min(r, 32000 - 3 r),
// which is largest at 8000. Of cars from `least` to `most` rpm, that is the
// most a first gear up acts as if it started from.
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
  // start can leave in sixth's terms.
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
    // Sixth gear with the throttle open draws for its limit above 8500 and
    // ends below it; only a throttle that is not open keeps it above, where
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

// One run of the engine rules in gear 0 to 5 from revolutions from `least`
// to `most`, whatever the throttle: what it can leave, per draws used. A run
// that starts above 10000 whatever the throttle draws at least once, and
// twice if it is still above 11000 after the first.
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
  Cell& At(Row& row, std::size_t draws, int cell) {
    std::unique_ptr<Block>& block = row[cell / kBlock];
    if (!block) block = std::make_unique<Block>();
    Cell& at = (*block)[cell % kBlock];
    if (!at.live) live_.push_back({static_cast<std::uint32_t>(draws), cell});
    return at;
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
  void Clear() {
    for (const auto& [draws, cell] : live_) Get(draws, cell) = Cell{};
    live_.clear();
  }

 private:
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
  int kind;
};

// Only races that could still cover the target within `finish_by` race ticks
// at no more than `top_speed`, which no race exceeds; and, with `ways`, the
// states after each tick with where they came from.
struct Pruning {
  std::int32_t finish_by = 0;
  double top_speed = 0;
  std::vector<std::vector<WayState>>* ways = nullptr;
};

// The relaxation, with `check` shown the cells after each race tick from the
// first, after the start line and while it is in view; it ends the work if
// it returns true.
template <class Check>
Relaxed Work(double target, const std::function<bool()>& stop, Check&& check,
             const Pruning& pruning = {}) {
  Relaxed relaxed;
  relaxed.target = target;
  std::vector<double>& furthest = relaxed.furthest;
  furthest = {0, 0};
  Draws draws;
  // After the start line, and while it is in view.
  Cells<Reach, kKinds> now, next;
  Cells<AtStart, kStartCells, kStartCells / kZones> start, next_start;
  // The first race tick, exactly.
  for (const Counted& race : AfterCountdown(draws))
    start.At(race.draws, StartCell(race.rpm > 0 ? kNeutral : kStill, 0, Zone(1, race.start_line)))
        .Merge(0, race.rpm, 0, 0, race.start_line, PumpFrom(race.rpm, race.rpm));
  Ends ends;
  // The speed step of the start cells, and the fastest of them.
  double start_step = kCoarseStep, start_fastest = 0;
  if (check(1, now, start, start_step)) return relaxed;
  for (std::int32_t tick = 2; tick < 100000; ++tick) {
    if (pruning.ways) pruning.ways->resize(tick);
    double most = 0;
    start_step = StartStepAfter(tick, start_fastest);
    start_fastest = 0;
    // Every state one tick on from a car of this kind, at most `v` km/h and
    // `r` rpm: `emit` gets its kind, draws used, speed and revolutions.
    Spans spans;
    auto successors = [&](int kind, double v, double r, double least, double pump, std::size_t k,
                          int runs, auto&& emit) {
      int gear = 0;
      bool locked = false;
      if (kind < kNeutral) {
        gear = kind % kLocked + 1;
        locked = kind >= kLocked;
      }
      // Locked in gear, or in neutral with revolutions so high for the speed
      // that every gear up throws them below zero: the car keeps them, times
      // the gear downs, in its gear or one below, or goes below zero, which
      // the run clears to 0. Kept revolutions stay above their least, so a
      // run above 10000 must draw and cannot end at 0.
      // A car turning in neutral at `speed`, by whether it is locked: from
      // `locks` rpm on.
      auto neutral = [&](std::size_t used, double speed, double locks, double least, double most) {
        if (most >= locks) emit(kNeutralLocked, used, speed, most, std::max(least, locks));
        if (least < locks) emit(kNeutral, used, speed, std::min(most, locks), least);
      };
      // Neutral keeps the speed less one; locked from the revolutions that
      // lock any speed of its step, which the cell may take.
      const double slower = std::max(0.0, v - 1);
      const double slower_locks = LockedInNeutral((SpeedStep(slower) + 1) * kSpeedStep);
      // A car locked in gear going to neutral. In gear the speed follows the
      // revolutions, so the cars of the cell slower than its fastest turn
      // slower, and in neutral they keep their speed less one: each speed
      // step gets only the revolutions of its own speeds. (Slower cars all
      // in one step below the fastest would lend the fastest's speed to
      // revolutions as low as the cell's least, a slow car's, from which a
      // word of clicks pumps as well as from any.)
      auto into_neutral = [&](int gear, double least, double times) {
        const double per_kmh = 1 / (0.006 * gear);
        const int slowest = SpeedStep(std::max(0.0, least / per_kmh / kSlack - 1));
        const int fastest = SpeedStep(slower);
        for (int step = slowest; step <= fastest; ++step) {
          const double low = std::max(least, (step * kSpeedStep + 1) * per_kmh * (1 - 1e-9));
          const double high = step == kSpeedSteps - 1
                                  ? r
                                  : std::min(r, ((step + 1) * kSpeedStep + 1) * per_kmh * kSlack);
          if (low > high) continue;
          const double speed = std::min(slower, std::nextafter((step + 1) * kSpeedStep, 0.0));
          const double locks = LockedInNeutral((step + 1) * kSpeedStep);
          RunSpan(0, low * times * (1 - 1e-9), Up(high * times), k, draws, spans);
          for (const Span& span : spans) {
            const std::size_t used = k + span.draws;
            if (span.least <= 0) emit(kStill, used, v, 0.0, 0.0);
            neutral(used, speed, locks, span.least, span.most);
          }
        }
      };
      if (runs == 1 && gear < kTopGear &&
          (locked || (kind == kNeutralLocked && least >= LockedInNeutral(v)))) {
        if (locked) least = std::max(least, LockedFrom(gear));
        for (int g = 0; g <= gear; ++g) {
          const double times = kProduct[g] / kProduct[gear];
          if (g == 0 && locked) {
            into_neutral(gear, least, times);
            continue;
          }
          RunSpan(g, least * times * (1 - 1e-9), Up(r * times), k, draws, spans);
          for (const Span& span : spans) {
            const std::size_t used = k + span.draws;
            if (g == 0) {
              if (span.least <= 0) emit(kStill, used, v, 0.0, 0.0);
              neutral(used, slower, slower_locks, span.least, span.most);
              continue;
            }
            if (span.least < LockedFrom(g)) {
              const double free_rpm = std::min(span.most, LockedFrom(g));
              emit(g - 1, used, 0.006 * g * free_rpm * kSlack, free_rpm, 0.0);
            }
            if (span.most >= LockedFrom(g))
              emit(kLocked + g - 1, used, 0.006 * g * span.most * kSlack, span.most,
                   std::max(span.least, LockedFrom(g)));
          }
        }
        emit(kStill, k, v, 0.0, 0.0);
        for (int g = 1; g <= kTopGear; ++g) emit(g - 1, k, 0.0, 0.0, 0.0);
        return;
      }
      const std::array<double, kTopGear + 1> most = Walk(gear, r, v, locked, pump);
      for (int g = 0; g <= kTopGear; ++g) {
        if (most[g] == kNone) continue;
        TickEnds(g, most[g], k, runs, draws, ends);
        for (const RunEnd& end : ends) {
          const std::size_t used = k + end.draws;
          if (g == 0) {
            if (end.draws == 0) emit(kStill, used, v, 0.0, 0.0);
            neutral(used, slower, slower_locks, 0.0, end.rpm);
            continue;
          }
          const double free_rpm = std::min(end.rpm, LockedFrom(g));
          emit(g - 1, used, 0.006 * g * free_rpm * kSlack, free_rpm, 0.0);
          if (end.rpm >= LockedFrom(g))
            emit(kLocked + g - 1, used, 0.006 * g * end.rpm * kSlack, end.rpm, LockedFrom(g));
        }
      }
    };
    // The state the successors come of, on the way kept.
    std::uint32_t parent = kNoOrigin;
    auto after_start = [&](int kind, std::size_t used, double v, double r, double least,
                           double dist) {
      if (kind >= kNeutral) kind += SpeedStep(v);
      relaxed.top_speed = std::max(relaxed.top_speed, v);
      if (pruning.finish_by > 0 &&
          dist + (pruning.finish_by - tick) * pruning.top_speed / 60 * kSlack < target)
        return;
      next.At(used, kind).Merge({v, r, dist, least, parent});
      most = std::max(most, dist);
    };
    now.ForEach([&](std::size_t k, int kind, const Reach& cell) {
      const int base = kind < kNeutral         ? kind
                       : kind < kStill         ? kNeutral
                       : kind < kNeutralLocked ? kStill
                                               : kNeutralLocked;
      for (const Corner& from : cell) {
        if (pruning.ways) {
          std::vector<WayState>& ways = (*pruning.ways)[tick - 1];
          parent = static_cast<std::uint32_t>(ways.size());
          ways.push_back({from.from, static_cast<std::uint32_t>(k), kind});
        }
        successors(base, from.v, from.r, from.least, PumpFrom(from.least, from.r), k, 1,
                   [&](int to, std::size_t used, double v, double r, double least) {
                     after_start(to, used, v, r, least, from.dist + v / 60 * kSlack);
                   });
      }
    });
    parent = kNoOrigin;
    // A start cell's successors by kind and draws used: their largest speed
    // and revolutions, which come from one end in gear and share the speed
    // in neutral, so spreading the largest over the speed steps below it
    // makes the same cells as spreading each end.
    struct Spread {
      int to;
      std::size_t used;
      double v, r;
    };
    std::vector<Spread> spread;
    std::vector<std::pair<std::size_t, int>> handing;
    start.ForEach([&](std::size_t k, int cell, const AtStart& from) {
      // The tick runs the engine twice. Its race step moves the line by
      // five times the distance before it, unless it finds it at 450,
      // which ends the start.
      const bool may_stay = from.least_z < 450;
      const int z = from.least_z + static_cast<int>(5 * from.least_dist * (1 - 1e-9));
      const int base = cell / kStartSteps % kBaseKinds;
      spread.clear();
      successors(base < kNeutral    ? base
                 : base == kNeutral ? kNeutral
                                    : kStill,
                 from.v, from.r, 0, from.pump, k, 2,
                 [&](int to, std::size_t used, double v, double r, double least) {
                   after_start(to, used, v, r, least, from.dist + v / 60 * kSlack);
                   if (!may_stay) return;
                   // Start cells keep no least revolutions.
                   if (to == kNeutralLocked) to = kNeutral;
                   for (Spread& at : spread)
                     if (at.to == to && at.used == used) {
                       at.v = std::max(at.v, v);
                       at.r = std::max(at.r, r);
                       return;
                     }
                   spread.push_back({to, used, v, r});
                 });
      for (const auto& [to, used, v, r] : spread) {
        // The car is at some speed up to v: one cell per speed step, each
        // sure of its step's lowest speed. The steps below the top one get
        // theirs when the tick is done.
        const int top = StartStep(v, start_step);
        const int at = StartCell(to, top, Zone(tick, z));
        const double per_rpm = to < kNeutral ? 1 / (0.006 * (to % kLocked + 1)) : 0;
        AtStart& cell = next_start.At(used, at);
        start_fastest = std::max(start_fastest, v);
        const double rpm = to < kNeutral ? std::min(r, Up(v * per_rpm)) : r;
        cell.Merge(v, rpm, from.dist + v / 60 * kSlack,
                   from.least_dist + top * start_step / 60 * (1 - 1e-9), z, rpm);
        if (top > 0) cell.below.Merge({true, r, from.dist, from.least_dist, z});
      }
    });
    // Every step below a cell that hands down, as if each car faster than
    // the step had been spread over it.
    handing.clear();
    next_start.ForEach([&](std::size_t used, int at, const AtStart& cell) {
      if (cell.below.live) handing.push_back({used, at});
    });
    std::sort(handing.begin(), handing.end(), std::greater<>());
    for (std::size_t i = 0; i < handing.size();) {
      const auto [used, at] = handing[i];
      const int first = at - at % kStartSteps;
      const int to = first / kStartSteps % kBaseKinds;
      const int kind = to < kNeutral ? to : to == kNeutral ? kNeutral : kStill;
      const double per_rpm = kind < kNeutral ? 1 / (0.006 * (kind % kLocked + 1)) : 0;
      auto& row = next_start.RowOf(used);
      HandDown carry;
      for (int step = at - first; step >= 0; --step) {
        AtStart& cell = next_start.At(row, used, first + step);
        if (carry.live) {
          const double low = step * start_step;
          const double high = (step + 1) * start_step;
          const double r = kind < kNeutral ? std::min(carry.r, Up(high * per_rpm)) : carry.r;
          cell.Merge(high, r, carry.dist + high / 60 * kSlack,
                     carry.least_dist + low / 60 * (1 - 1e-9), carry.least_z, r);
        }
        if (cell.below.live) carry.Merge(cell.below);
        cell.below = {};
      }
      while (i < handing.size() && handing[i].first == used && handing[i].second >= first) ++i;
    }
    furthest.push_back(most);
    if (check(tick, next, next_start, start_step) || most >= target || (stop && stop())) break;
    std::swap(now, next);
    std::swap(start, next_start);
    next.Clear();
    next_start.Clear();
  }
  return relaxed;
}

}  // namespace

Relaxed Relax(double target, const std::function<bool()>& stop) {
  return Work(target, stop, [](std::int32_t, const auto&, const auto&, double) { return false; });
}

Sketch SketchRace(double target, std::int32_t finish_by, double top_speed,
                  const std::function<bool()>& stop) {
  std::vector<std::vector<WayState>> ways;
  Sketch sketch;
  WayState last{kNoOrigin, 0, -1};
  auto check = [&](std::int32_t tick, auto& after, const auto&, double) {
    if (tick < finish_by) return false;
    after.ForEach([&](std::size_t draws, int kind, const Reach& cell) {
      for (const Corner& corner : cell)
        if (corner.dist > sketch.furthest) {
          sketch.furthest = corner.dist;
          last = {corner.from, static_cast<std::uint32_t>(draws), kind};
        }
    });
    return true;
  };
  Work(target, stop, check, {finish_by, top_speed, &ways});
  if (last.kind < 0) return sketch;
  for (std::int32_t tick = finish_by;; --tick) {
    Waypoint& at = sketch.way.emplace_back();
    at.tick = tick;
    at.draws = last.draws;
    at.gear = last.kind < kNeutral ? last.kind % kLocked + 1 : 0;
    at.turning = last.kind >= kNeutral && (last.kind < kStill || last.kind >= kNeutralLocked);
    if (last.from == kNoOrigin) break;
    last = ways[tick - 1][last.from];
  }
  std::reverse(sketch.way.begin(), sketch.way.end());
  return sketch;
}

std::vector<Outside> FirstOutside(const std::vector<std::vector<Kept>>& races) {
  std::vector<Outside> outside(races.size(), Outside{0, ""});
  // Whether the car after `tick` lies in a kept state.
  auto inside = [](const Kept& race, const auto& after, const auto& at_start, double step) {
    const int gear = race.gear;
    const bool locked = gear > 0 && race.rpm >= LockedFrom(gear);
    const int kind = gear == 0 ? (race.rpm == 0 ? kStill : kNeutral)
                     : locked  ? kLocked + gear - 1
                               : gear - 1;
    if (race.counting) {
      // A cell's zone is that of its least depth of the line, which may be
      // below the car's own.
      for (int zone = 0; zone < kZones; ++zone) {
        const AtStart* cell =
            at_start.Find(race.draws, StartCell(kind, StartStep(race.speed, step), zone));
        if (cell && race.speed <= cell->v && race.rpm <= cell->r && race.dist <= cell->dist &&
            cell->least_dist <= race.dist && cell->least_z <= race.start_line &&
            PumpFrom(race.rpm, race.rpm) <= cell->pump)
          return true;
      }
      return false;
    }
    // Neutral cells are kept by the speed of the fastest car in them.
    std::vector<int> kinds{kind};
    if (gear == 0) {
      kinds.clear();
      for (int step = 0; step < kSpeedSteps; ++step) {
        if (race.rpm == 0) kinds.push_back(kStill + step);
        if (race.rpm > 0) kinds.push_back(kNeutral + step);
        if (race.rpm > 0) kinds.push_back(kNeutralLocked + step);
      }
    }
    for (int at : kinds)
      if (const Reach* cell = after.Find(race.draws, at))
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
  Work(1e9, {}, check);
  return outside;
}

}  // namespace Unit1::fastest
