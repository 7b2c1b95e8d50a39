#include "tools/fastest_bound.h"

#include <algorithm>
#include <vector>

#include "race/race_state.h"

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
//   revolutions in gear g are at most P(g) U; the relaxation lets every value
//   up to that be reached.
// * A run of the engine rules adds at most 500 in neutral and 150 - 20 g in
//   gear g. Above 10000 the first pull-back takes 100 times the next draw of
//   Random_Below(10), above 11000 after it the second 100 times the next
//   Random_Below(20); in sixth with the throttle open, above 8500 the
//   revolutions drop to 8500 or less and use one draw. The draws are one fixed
//   sequence, so the bound follows, per number of draws used, which draws a
//   pull-back meets: a run that uses none ends at 10000 or less, one that uses
//   one at 11000 or less.
// * In gear the new speed is 0.006 g times the revolutions; in neutral the
//   speed keeps its value or falls.
// * While the start line is in view the tick runs the engine twice. That
//   needs the start line short of 450, so the distance two ticks earlier
//   below 20 m: the distance of such a tick is capped accordingly.
// * Heat is left out: a race may run hot as long as it likes.
// The first race tick always ends at speed 0 in neutral, with U 5000 (its 35
// runs of the engine leave at most 17500 rpm) and up to 70 draws used. The
// bound keeps, per phase and draws used, the largest (v, U, distance) any
// race could reach: every step above is monotone in them, so the largest
// values bound every race.

namespace {

constexpr double kSlack = 1 + 1e-9;  // rounding of each stored result
constexpr double kProduct[7] = {3.6036, 3.6036, 3.276, 2.73, 2.1, 1.5, 1};

struct Reach {
  bool live = false;
  double v = 0, u = 0, dist = 0;
  void Merge(double nv, double nu, double nd) {
    if (!live) {
      *this = {true, nv, nu, nd};
      return;
    }
    v = std::max(v, nv);
    u = std::max(u, nu);
    dist = std::max(dist, nd);
  }
};

// Random_Below(n) at each place of the fixed sequence, from 0: the top bits
// of the product of n with the generator's state after k + 1 steps.
class Draws {
 public:
  int At(std::size_t k, int n) {
    while (seeds_.size() <= k) {
      RaceState state;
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

}  // namespace

std::int32_t LowerBoundTicks(double target) {
  Draws draws;
  // [phase][draws used]; phase 1 while the start line is in view.
  std::vector<std::vector<Reach>> now(2);
  now[1].resize(71);
  for (Reach& reach : now[1]) reach = {true, 0, 5000, 0};
  double fastest = 0;  // of every state so far
  std::vector<RunEnd> first, second;
  for (std::int32_t tick = 2; tick < 100000; ++tick) {
    std::vector<std::vector<Reach>> next(2);
    for (auto& row : next) row.resize(now[1].size() + 4);
    for (int phase = 0; phase < 2; ++phase) {
      for (std::size_t k = 0; k < now[phase].size(); ++k) {
        const Reach& from = now[phase][k];
        if (!from.live) continue;
        for (int gear = 0; gear <= 6; ++gear) {
          Run(gear, kProduct[gear] * from.u, k, draws, first);
          for (const RunEnd& one : first) {
            second.assign(1, {one.rpm, 0});
            if (phase == 1) Run(gear, one.rpm, k + one.draws, draws, second);
            for (const RunEnd& two : second) {
              const double rpm = two.rpm;
              const double v = gear == 0 ? from.v : 0.006 * gear * rpm * kSlack;
              const double u = std::max(10 * v + 5000, rpm / kProduct[gear]) * kSlack;
              const double dist = from.dist + v / 60 * kSlack;
              const std::size_t used = k + one.draws + two.draws;
              fastest = std::max(fastest, v);
              for (int to_phase = 0; to_phase <= phase; ++to_phase) {
                const double capped =
                    to_phase == 1 ? std::min(dist, 20 + 2 * fastest / 60 * kSlack) : dist;
                next[to_phase][used].Merge(v, u, capped);
              }
            }
          }
        }
      }
    }
    for (const auto& row : next)
      for (const Reach& reach : row)
        if (reach.live && reach.dist >= target) return tick;
    now = std::move(next);
  }
  return 0;
}

}  // namespace Unit1::fastest
