/*
 * Provides reference results for the race search, by exhaustion and by a fixed shift-up rule. The
 * exhaustive routine advances a layer of races by one tick, merges identical ones and passes the
 * rest on as the next layer. The rule's plan is recorded while its race is driven, then replayed
 * to score each threshold.
 */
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
  std::vector<Race> layer{Race::Started()};
  std::int64_t made = 0;
  std::vector<std::pair<Race, Decision>> moves;
  while (!layer.empty()) {
    // By distance, then whole games compared: only exact duplicates merge.
    std::unordered_map<double, std::vector<Race>> next;
    for (const Race& from : layer) {
      Moves(from, rules, moves, made);
      for (auto& [race, unused] : moves) {
        race.Tick();
        // Races in a layer have all run equally many ticks, so the first arrival ends the search.
        if (Reached(race, target)) {
          if (positions) *positions = made;
          return race.race_ticks;
        }
        if (!race.Running()) continue;
        std::vector<Race>& bucket = next[race.car.Dist];
        bool seen = false;
        for (const Race& other : bucket) seen = seen || other.parts() == race.parts();
        if (!seen) bucket.push_back(race);
      }
    }
    layer.clear();
    for (auto& [dist, bucket] : next)
      for (const Race& race : bucket) layer.push_back(race);
    // The limit is tested between layers: with max_ticks 3, races at 2 still get their third race
    // tick.
    if (!layer.empty() && layer.front().race_ticks >= max_ticks) break;
  }
  if (positions) *positions = made;
  return 0;
}

Plan ShiftAt(double rpm, double target, std::int32_t max_ticks) {
  Plan plan;
  Race race = Race::Started();
  bool opened = false;
  while (race.Running() && !Reached(race, target) && race.race_ticks < max_ticks) {
    Decision decision;
    // The flag keeps later ticks from toggling the throttle again.
    if (race.start.Race_On && !opened) {
      decision = Decision::Of(true, 1, 1);
      opened = true;
    } else if (race.start.Race_On && race.car.Gear < 6 && race.car.Rpm >= rpm) {
      decision = Decision::Of(false, 1, 1);
    }
    // Empty decisions are recorded too, since a decision's index fixes the tick it precedes.
    plan.decisions.push_back(decision);
    Apply(race, decision);
    race.Tick();
  }
  return plan;
}

Baseline BestShiftRule(double target) {
  Baseline best;
  for (int rpm = 1000; rpm <= 11000; rpm += 100) {
    Plan plan = ShiftAt(rpm, target, 5000);
    const Outcome outcome = Play(plan, target);
    if (!outcome.finished) continue;
    // The strict comparison leaves ties with the lowest rpm.
    if (!best.outcome.finished || outcome.race_ticks < best.outcome.race_ticks) {
      best.rpm = rpm;
      best.outcome = outcome;
      best.plan = std::move(plan);
    }
  }
  return best;
}

}  // namespace Unit1::fastest
