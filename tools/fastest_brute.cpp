/*
 * Finds race ticks in two ways that need no estimate. BruteForce advances whole layers of cars by
 * one tick at a time, through Moves and Car::Tick, until the first car reaches the target. ShiftAt
 * drives a single car by a fixed rule and records its decisions; BestShiftRule sweeps that rule,
 * drops the plans PlayableWith rejects and scores the rest with Play.
 */
#include "tools/fastest_brute.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "tools/fastest_words.h"

namespace Unit1::fastest {
namespace {

// Whole games compared, with the keys' last presses where they still count:
// only exact duplicates merge.
struct Seen {
  Car car;
  bool Same(const Car& other, int double_click_ms) const {
    if (!(car.game == other.game)) return false;
    if (double_click_ms <= 0) return true;
    // The first millisecond open to a click after the last tick; waits that end by then clamp to
    // 0. With 60 ms ticks, ticks 10 and a 500 ms limit, presses at 20 and 90 both give 0 against
    // 601, but one at 341 gives 240.
    const std::int64_t free_from = std::int64_t{car.ticks} * kTickMs + 1;
    for (int k = 0; k < 3; ++k) {
      const std::int64_t a =
          std::max<std::int64_t>(0, car.pressed_at[k] + double_click_ms - free_from);
      const std::int64_t b =
          std::max<std::int64_t>(0, other.pressed_at[k] + double_click_ms - free_from);
      if (a != b) return false;
    }
    return true;
  }
};

}  // namespace

std::int32_t BruteForce(double target, int word_length, int double_click_ms, std::int32_t max_ticks,
                        std::int64_t* positions) {
  WordRules rules;
  rules.max_length = word_length;
  rules.double_click_ms = double_click_ms;
  rules.budget = std::size_t{1} << 30;
  std::vector<Car> layer{Car::Started()};
  std::int64_t made = 0;
  std::vector<std::pair<Car, Decision>> moves;
  while (!layer.empty()) {
    std::unordered_map<double, std::vector<Seen>> next;  // by distance, then whole games
    for (const Car& from : layer) {
      Moves(from, rules, moves, made);
      for (auto& [car, unused] : moves) {
        car.Tick();
        // Cars in a layer have had equally many ticks, so the first finisher settles the answer.
        if (Reached(car, target)) {
          if (positions) *positions = made;
          return car.race_ticks;
        }
        // Tick leaves a stopped car as it is, so keeping one could stop the layers from ever
        // running empty.
        if (!car.Running()) continue;
        std::vector<Seen>& bucket = next[car.game.car.Dist];
        bool seen = false;
        for (const Seen& other : bucket) seen = seen || other.Same(car, double_click_ms);
        if (!seen) bucket.push_back({car});
      }
    }
    layer.clear();
    for (auto& [dist, bucket] : next)
      for (const Seen& seen : bucket) layer.push_back(seen.car);
    if (!layer.empty() && layer.front().race_ticks >= max_ticks) break;
  }
  if (positions) *positions = made;
  return 0;
}

Plan ShiftAt(double rpm, double target, std::int32_t max_ticks) {
  Plan plan;
  Car car = Car::Started();
  bool opened = false;
  while (car.Running() && !Reached(car, target) && car.race_ticks < max_ticks) {
    Decision decision;
    if (car.game.start.Race_On && !opened) {
      decision = Decision::Of(true, 1, 1);
      opened = true;
    } else if (car.game.start.Race_On && car.game.car.Gear < 6 && car.game.car.Rpm >= rpm) {
      decision = Decision::Of(false, 1, 1);
    }
    // Ticks without a click get an empty decision, because Play spends one decision per tick.
    plan.decisions.push_back(decision);
    Apply(car, decision);
    car.Tick();
  }
  return plan;
}

Baseline BestShiftRule(double target, int double_click_ms) {
  Baseline best;
  for (int rpm = 1000; rpm <= 11000; rpm += 100) {
    Plan plan = ShiftAt(rpm, target, 5000);
    if (!PlayableWith(plan, double_click_ms)) continue;
    const Outcome outcome = Play(plan, target);
    if (!outcome.finished) continue;
    // Strictly fewer, so on a tie the lowest rpm stays.
    if (!best.outcome.finished || outcome.race_ticks < best.outcome.race_ticks) {
      best.rpm = rpm;
      best.outcome = outcome;
      best.plan = std::move(plan);
    }
  }
  return best;
}

}  // namespace Unit1::fastest
