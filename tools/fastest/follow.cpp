/*
 * Searches breadth first for a race that passes through given waypoints. It replays an opening
 * from a known plan, then grows layers of cars one tick at a time: Moves tries the clicks, Tick
 * advances the car, OnWay filters at waypoint ticks, and those with the furthest coasting distance
 * form the next layer. Each node links to its parent's place in the layer before, so the decisions
 * can be read back once a car reaches the target.
 */
#include "tools/fastest/follow.h"

#include <algorithm>
#include <unordered_map>

#include "tools/fastest/generator.h"
#include "tools/fastest/tree.h"
#include "tools/fastest/words.h"

namespace Unit1::fastest {
namespace {

// Whether `car` is in the way's state after its tick.
bool OnWay(const Race& race, const Waypoint& at, std::uint32_t seed) {
  const RaceCar& c = race.car;
  return c.Random_Seed == seed && static_cast<int>(c.Gear) == at.gear &&
         (at.gear > 0 || (c.Rpm > 0) == at.turning);
}

}  // namespace

std::optional<Plan> Follow(const Plan& fast, const std::vector<Waypoint>& way, double target,
                           std::int32_t limit, int word_length, std::size_t width,
                           const std::function<bool()>& stop) {
  if (way.empty()) return std::nullopt;
  GeneratorStates states;
  std::unordered_map<std::int32_t, const Waypoint*> at_tick;
  // Stays at the way's last tick if no waypoint has used a draw.
  std::int32_t first_draw = way.back().tick;
  for (const Waypoint& at : way) {
    at_tick[at.tick] = &at;
    if (at.draws > 0) first_draw = std::min(first_draw, at.tick);
  }
  // The race's own start, up to the last tick before either draws.
  Plan plan;
  Race root = Race::Started();
  for (const Decision& decision : fast.decisions) {
    Race next = root;
    Apply(next, decision);
    next.Tick();
    // Breaking before the assignment leaves root and plan short of the first draw: with first_draw
    // 5, root stops at race tick 4 at the latest.
    if (next.race_ticks >= first_draw || next.car.Random_Seed != 0 || !next.Running()) break;
    root = next;
    plan.decisions.push_back(decision);
  }
  const std::int32_t end = way.back().tick;
  // Distance by the way's end if the car coasted from here.
  auto coasted = [end](const Race& race) {
    // With 10 ticks left at 300 km/h this adds 10 * 300 / 60 = 50 m.
    return race.car.Dist + (end - race.race_ticks) * race.car.Speed / 60;
  };
  WordRules rules;
  rules.max_length = word_length;
  rules.aim = true;
  std::vector<std::vector<Node>> layers{{Node{{}, root}}};
  std::vector<std::pair<Race, Decision>> moves;
  std::int64_t made = 0;
  while (layers.back().front().race.race_ticks + 1 < limit) {
    const std::vector<Node>& layer = layers.back();
    std::vector<Node> next;
    for (std::size_t i = 0; i < layer.size(); ++i) {
      // Asked per car, not per tick: a tick walks the clicks of fifty.
      if (stop && stop()) return std::nullopt;
      Moves(layer[i].race, rules, moves, made);
      for (auto& [race, decision] : moves) {
        race.Tick();
        if (!race.Running() && !Reached(race, target)) continue;
        // A tick without a waypoint lets all the remaining cars through.
        if (const auto it = at_tick.find(race.race_ticks);
            it != at_tick.end() && !OnWay(race, *it->second, states.After(it->second->draws)))
          continue;
        next.push_back(Node{{static_cast<std::int32_t>(i), decision}, race});
      }
    }
    if (next.empty()) return std::nullopt;
    // The cars in next have all had the same number of ticks, so the first finisher found is as
    // quick as another.
    const auto reached = std::find_if(next.begin(), next.end(),
                                      [&](const Node& node) { return Reached(node.race, target); });
    if (reached != next.end()) {
      // The first layer is the root, reached by no decision.
      const std::vector<Decision> path = DecisionsTo(*reached, layers, 1);
      plan.decisions.insert(plan.decisions.end(), path.begin(), path.end());
      return plan;
    }
    std::stable_sort(next.begin(), next.end(), [&](const Node& a, const Node& b) {
      return coasted(a.race) > coasted(b.race);
    });
    std::vector<Node> kept;
    for (const Node& node : next) {
      // Of equal cars the first in sorted order stays. Its parent still points into the layer
      // before, whose order must not change.
      if (kept.size() == width) break;
      if (std::none_of(kept.begin(), kept.end(),
                       [&](const Node& k) { return k.race.parts() == node.race.parts(); }))
        kept.push_back(node);
    }
    layers.push_back(std::move(kept));
  }
  return std::nullopt;
}

}  // namespace Unit1::fastest
