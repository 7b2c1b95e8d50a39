#include "tools/fastest_bound.h"

#include <algorithm>
#include <array>
#include <vector>

#include "race/race_car.h"

namespace Unit1::fastest {

// The relaxation. Write v for the speed after a tick, and U for
// max(10 v + 5000, Rpm / P(Gear)), where P(g) is the product of the gear-down
// factors from sixth to g: P(6) = 1, P(5) = 1.5, P(4) = 2.1, P(3) = 2.73,
// P(2) = 3.276, P(1) = P(0) = 3.6036.
//
// * Clicks between two ticks: a gear up never leaves more than
//   10 Speed + 5000 revolutions (both of its formulas stay below that, and it
//   leaves values of 0 or less alone), and a gear down from h to g multiplies
//   by P(g) / P(h). So however many clicks come before a tick, the
//   revolutions in gear g are at most P(g) U.
// * Locked: above 8000 a gear up gives 10 Speed + 29000 - 3 Rpm, so once a
//   tick leaves revolutions r in gear g with 3 r >= 10 v + 29500, which in
//   gear is r >= 29500 / (3 - 0.06 g), every gear up throws them to -500 or
//   less, where nothing brings them back above 0 before the tick. The only
//   positive revolutions left are r P(h) / P(g) in gears h below g. Such a
//   state is kept as locked, with its gear and revolutions; every other state
//   after a tick in gear is free, with v below 0.006 g times that threshold.
// * Dead: a neutral tick that ends at 0 rpm leaves nothing but 0 rpm to any
//   click, so the next tick can only open the throttle in neutral (the speed
//   falls by 1) or find next to nothing in gear.
// * A run of the engine rules adds at most 500 in neutral and 150 - 20 g in
//   gear g. Above 10000 the first pull-back takes 100 times the next draw of
//   Random_Below(10), above 11000 after it the second 100 times the next
//   Random_Below(20); in sixth with the throttle open, above 8500 the
//   revolutions drop to 8500 or less and use one draw. The draws are one fixed
//   sequence, so the bound follows, per number of draws used, which draws a
//   pull-back meets: a run that uses none ends at 10000 or less, one that uses
//   one at 11000 or less; every value below these is let through as well.
// * In gear the new speed is 0.006 g times the revolutions; in neutral the
//   speed keeps its value at 0 rpm and falls by 1 otherwise.
// * While the start line is in view the tick runs the engine twice. That
//   needs the start line short of 450, so the distance two ticks earlier
//   below 20 m: the distance of such a tick is capped accordingly.
// * Heat is left out: a race may run hot as long as it likes.
// The first race tick always ends at speed 0 in neutral, with U 5000 (its 35
// runs of the engine leave at most 17500 rpm) and up to 70 draws used. The
// bound keeps, per phase, draws used and kind of state (free, dead, locked in
// each gear), the largest (v, U or locked revolutions, distance) any race
// could reach: every step above is monotone in them, so the largest values
// bound every race.

namespace {

constexpr double kSlack = 1 + 1e-9;  // rounding of each stored result
constexpr double kProduct[7] = {3.6036, 3.6036, 3.276, 2.73, 2.1, 1.5, 1};

// Kinds of state after a tick: free, dead, or locked in gear 1 to 6.
constexpr int kFree = 0;
constexpr int kDead = 7;
constexpr int kKinds = 8;

// Revolutions in gear g from which a gear up at the speed they give leaves
// -500 or less.
double LockedFrom(int gear) {
  return 29500 / (3 - 0.06 * gear);
}

struct Reach {
  bool live = false;
  double v = 0, x = 0, dist = 0;  // x: U when free, the revolutions when locked
  void Merge(double nv, double nx, double nd) {
    if (!live) {
      *this = {true, nv, nx, nd};
      return;
    }
    v = std::max(v, nv);
    x = std::max(x, nx);
    dist = std::max(dist, nd);
  }
};

// Random_Below(n) at each place of the fixed sequence, from 0: the top bits
// of the product of n with the generator's state after k + 1 steps.
class Draws {
 public:
  int At(std::size_t k, int n) {
    while (seeds_.size() <= k) {
      RaceCar state;
      state.Random_Seed = seeds_.empty() ? 0 : seeds_.back();
      state.Random_Below(1);
      seeds_.push_back(state.Random_Seed);
    }
    return static_cast<int>((std::uint64_t{seeds_[k]} * static_cast<std::uint32_t>(n)) >> 32);
  }

 private:
  std::vector<std::uint32_t> seeds_;
};

struct RunEnd {
  double rpm;
  std::size_t draws;
};

// The largest revolutions one run of the engine rules can leave from at most
// `top` before it, per number of draws used, from draw `k` on.
void Run(int gear, double top, std::size_t k, Draws& draws, std::vector<RunEnd>& out) {
  out.clear();
  const double before = top * kSlack + (gear == 0 ? 500 : 150 - 20 * gear);
  out.push_back({std::min(before, 10000.0), 0});
  if (gear == 6 && before > 8500) out.push_back({8500, 1});
  if (before > 10000) {
    const double first = before - 100 * draws.At(k, 10);
    out.push_back({std::min(first, 11000.0), 1});
    if (first > 11000) out.push_back({first - 100 * draws.At(k + 1, 20), 2});
  }
}

// The runs of one tick, one or two, from at most `top`.
std::vector<RunEnd> Tick(int gear, double top, std::size_t k, int runs, Draws& draws) {
  std::vector<RunEnd> ends, one, two;
  Run(gear, top, k, draws, one);
  for (const RunEnd& first : one) {
    if (runs == 1) {
      ends.push_back(first);
      continue;
    }
    Run(gear, first.rpm, k + first.draws, draws, two);
    for (const RunEnd& second : two) ends.push_back({second.rpm, first.draws + second.draws});
  }
  return ends;
}

}  // namespace

std::int32_t LowerBoundTicks(double target) {
  Draws draws;
  // [phase][draws used][kind]; phase 1 while the start line is in view.
  using Layer = std::vector<std::vector<std::array<Reach, kKinds>>>;
  Layer now(2);
  now[1].resize(71);
  for (auto& kinds : now[1]) kinds[kFree] = {true, 0, 5000, 0};
  double fastest = 0;  // of every state so far
  for (std::int32_t tick = 2; tick < 100000; ++tick) {
    Layer next(2);
    for (auto& row : next) row.resize(now[1].size() + 4);
    for (int phase = 0; phase < 2; ++phase) {
      const int runs = phase == 1 ? 2 : 1;
      for (std::size_t k = 0; k < now[phase].size(); ++k) {
        for (int kind = 0; kind < kKinds; ++kind) {
          const Reach& from = now[phase][k][kind];
          if (!from.live) continue;
          auto emit = [&](int to_kind, std::size_t used, double v, double x) {
            const double dist = from.dist + v / 60 * kSlack;
            fastest = std::max(fastest, v);
            for (int to_phase = 0; to_phase <= phase; ++to_phase) {
              const double capped =
                  to_phase == 1 ? std::min(dist, 20 + 2 * fastest / 60 * kSlack) : dist;
              next[to_phase][used][to_kind].Merge(v, x, capped);
            }
          };
          // A tick in gear g ending at most at `rpm`: free below the lock,
          // locked from it.
          auto in_gear = [&](int gear, std::size_t used, double rpm) {
            const double v = 0.006 * gear * rpm * kSlack;
            const double free_rpm = std::min(rpm, LockedFrom(gear));
            const double free_v = 0.006 * gear * free_rpm * kSlack;
            emit(kFree, used, free_v,
                 std::max(10 * free_v + 5000, free_rpm / kProduct[gear]) * kSlack);
            if (rpm >= LockedFrom(gear)) emit(gear, used, v, rpm);
          };
          // A neutral tick ending above 0 rpm, kept free.
          auto neutral = [&](std::size_t used, double rpm) {
            const double v = std::max(0.0, from.v - 1);
            emit(kFree, used, v, std::max(10 * v + 5000, rpm / kProduct[0]) * kSlack);
          };
          if (kind == kFree) {
            for (int gear = 0; gear <= 6; ++gear) {
              for (const RunEnd& end : Tick(gear, kProduct[gear] * from.x, k, runs, draws)) {
                if (gear > 0) {
                  in_gear(gear, k + end.draws, end.rpm);
                  continue;
                }
                if (end.draws == 0) emit(kDead, k, from.v, 5000);
                neutral(k + end.draws, end.rpm);
              }
            }
          } else if (kind == kDead) {
            emit(kDead, k, from.v, 5000);
            neutral(k, 500.0 * runs);
            for (int gear = 1; gear <= 6; ++gear) in_gear(gear, k, (150 - 20 * gear) * runs);
          } else {
            const int locked = kind;
            for (int gear = 0; gear <= locked; ++gear) {
              const double top = from.x * kProduct[gear] / kProduct[locked] * kSlack;
              for (const RunEnd& end : Tick(gear, top, k, runs, draws)) {
                if (gear > 0)
                  in_gear(gear, k + end.draws, end.rpm);
                else
                  neutral(k + end.draws, end.rpm);
              }
            }
            // Thrown below zero: dead in neutral, or next to nothing in gear.
            emit(kDead, k, from.v, 5000);
            if (runs == 2) neutral(k, 500);
            for (int gear = 1; gear <= 6; ++gear) in_gear(gear, k, (150 - 20 * gear) * (runs - 1));
          }
        }
      }
    }
    for (const auto& row : next)
      for (const auto& kinds : row)
        for (const Reach& reach : kinds)
          if (reach.live && reach.dist >= target) return tick;
    now = std::move(next);
  }
  return 0;
}

}  // namespace Unit1::fastest
