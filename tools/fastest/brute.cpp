#include "tools/fastest/brute.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "tools/fastest/words.h"

namespace Unit1::fastest {

std::int32_t BruteForce(double target, int word_length, std::int32_t max_ticks,
                        std::int64_t* positions) {
  WordRules rules;
  rules.max_length = word_length;
  rules.budget = std::size_t{1} << 30;
  std::vector<Car> layer{Car::Started()};
  std::int64_t made = 0;
  std::vector<std::pair<Car, Decision>> moves;
  while (!layer.empty()) {
    // By distance, then whole games compared: only exact duplicates merge.
    std::unordered_map<double, std::vector<Car>> next;
    for (const Car& from : layer) {
      Moves(from, rules, moves, made);
      for (auto& [car, unused] : moves) {
        car.Tick();
        if (Reached(car, target)) {
          if (positions) *positions = made;
          return car.race_ticks;
        }
        if (!car.Running()) continue;
        std::vector<Car>& bucket = next[car.game.car.Dist];
        bool seen = false;
        for (const Car& other : bucket) seen = seen || other.game == car.game;
        if (!seen) bucket.push_back(car);
      }
    }
    layer.clear();
    for (auto& [dist, bucket] : next)
      for (const Car& car : bucket) layer.push_back(car);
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
    plan.decisions.push_back(decision);
    Apply(car, decision);
    car.Tick();
  }
  return plan;
}

Baseline BestShiftRule(double target) {
  Baseline best;
  for (int rpm = 1000; rpm <= 11000; rpm += 100) {
    Plan plan = ShiftAt(rpm, target, 5000);
    const Outcome outcome = Play(plan, target);
    if (!outcome.finished) continue;
    if (!best.outcome.finished || outcome.race_ticks < best.outcome.race_ticks) {
      best.rpm = rpm;
      best.outcome = outcome;
      best.plan = std::move(plan);
    }
  }
  return best;
}

}  // namespace Unit1::fastest
