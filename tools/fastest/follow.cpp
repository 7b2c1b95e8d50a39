#include "tools/fastest/follow.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "tools/fastest/generator.h"
#include "tools/fastest/thread_pool.h"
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
                           const std::function<bool()>& stop, int threads) {
  if (way.empty()) return std::nullopt;
  GeneratorStates states;
  std::unordered_map<std::int32_t, const Waypoint*> at_tick;
  // The generator's state at each waypoint, worked out before the threads
  // read them.
  std::unordered_map<std::size_t, std::uint32_t> seeds;
  std::int32_t first_draw = way.back().tick;
  for (const Waypoint& at : way) {
    at_tick[at.tick] = &at;
    seeds[at.draws] = states.After(at.draws);
    if (at.draws > 0) first_draw = std::min(first_draw, at.tick);
  }
  // The race's own start, up to the last tick before either draws.
  Plan plan;
  Race root = Race::Started();
  for (const Decision& decision : fast.decisions) {
    Race next = root;
    Apply(next, decision);
    next.Tick();
    if (next.race_ticks >= first_draw || next.car.Random_Seed != 0 || !next.Running()) break;
    root = next;
    plan.decisions.push_back(decision);
  }
  const std::int32_t end = way.back().tick;
  // Distance by the way's end if the car coasted from here.
  auto coasted = [end](const Race& race) {
    return race.car.Dist + (end - race.race_ticks) * race.car.Speed / 60;
  };
  WordRules rules;
  rules.max_length = word_length;
  rules.aim = true;
  std::vector<std::vector<Node>> layers{{Node{{}, root}}};
  // Each car's clicks on a thread of its own, its cars put in its own place:
  // the next layer is in the order of one thread working alone.
  ThreadPool pool(threads);
  std::vector<std::vector<std::pair<Race, Decision>>> moves(pool.Size());
  std::vector<std::vector<Node>> made_of(width);
  std::vector<Node> next;
  while (layers.back().front().race.race_ticks + 1 < limit) {
    const std::vector<Node>& layer = layers.back();
    std::atomic<std::size_t> taken{0};
    std::atomic<bool> stopped{false};
    made_of.resize(std::max(made_of.size(), layer.size()));
    pool.Run([&](int worker) {
      std::int64_t made = 0;
      for (std::size_t i; !stopped && (i = taken++) < layer.size();) {
        // Asked per car, not per tick: a tick walks the clicks of fifty.
        if (stop && stop()) {
          stopped = true;
          return;
        }
        std::vector<Node>& out = made_of[i];
        out.clear();
        Moves(layer[i].race, rules, moves[worker], made);
        for (auto& [race, decision] : moves[worker]) {
          race.Tick();
          if (!race.Running() && !Reached(race, target)) continue;
          if (const auto it = at_tick.find(race.race_ticks);
              it != at_tick.end() && !OnWay(race, *it->second, seeds.at(it->second->draws)))
            continue;
          out.push_back(Node{{static_cast<std::int32_t>(i), decision}, race});
        }
      }
    });
    if (stopped) return std::nullopt;
    next.clear();
    for (std::size_t i = 0; i < layer.size(); ++i)
      next.insert(next.end(), made_of[i].begin(), made_of[i].end());
    if (next.empty()) return std::nullopt;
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
