#include "tools/fastest_search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tools/fastest_words.h"
#include "tools/thread_pool.h"

namespace Unit1::fastest {
namespace {

// What the rest of a race can still depend on. States that agree in it have
// the same futures, only shifted down the road: keep the furthest. While the
// start line still moves, the distance steers it, so it is part of the key
// then.
struct CarKey {
  double gear, rpm, speed, start_z, dist;
  std::int32_t heat;
  std::uint32_t seed;
  char throttle;
  bool counting, key1, key3;
  bool operator==(const CarKey&) const = default;
};

CarKey KeyOf(const Car& car) {
  return {car.game.car.Gear,
          car.game.car.Rpm,
          car.game.car.Speed,
          car.game.road.Start_Line.Z1,
          car.game.start.Counting ? car.game.car.Dist : 0.0,
          car.game.car.Heat,
          car.game.car.Random_Seed,
          car.game.car.Throttle,
          car.game.start.Counting,
          car.game.keys.available[0],
          car.game.keys.available[2]};
}

struct CarKeyHash {
  std::size_t operator()(const CarKey& key) const {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    auto mix = [&h](std::uint64_t word) {
      h ^= word + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
      h *= 0xFF51AFD7ED558CCDull;
    };
    auto bits = [](double value) {
      std::uint64_t word;
      std::memcpy(&word, &value, sizeof word);
      return word;
    };
    mix(bits(key.gear));
    mix(bits(key.rpm));
    mix(bits(key.speed));
    mix(bits(key.start_z));
    mix(bits(key.dist));
    mix(std::uint64_t{static_cast<std::uint32_t>(key.heat)} << 32 | key.seed);
    mix(std::uint64_t{static_cast<std::uint8_t>(key.throttle)} << 8 | (key.counting ? 1 : 0) |
        (key.key1 ? 2 : 0) | (key.key3 ? 4 : 0));
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

struct Node {
  Car car;
  std::int32_t parent;
  Decision decision;
};

struct Link {
  std::int32_t parent;
  Decision decision;
};

using Layer = std::unordered_map<CarKey, Node, CarKeyHash>;

void Keep(Layer& layer, const CarKey& key, const Node& node) {
  auto [it, inserted] = layer.try_emplace(key, node);
  if (!inserted && node.car.game.car.Dist > it->second.car.game.car.Dist) it->second = node;
}

// Race ticks still needed if the car kept its speed: the beam's order.
double Estimate(const Car& car, double target) {
  const double left = std::max(0.0, target - car.game.car.Dist);
  if (car.game.car.Speed <= 0) return 1e9 + left;
  return left / (car.game.car.Speed / 60);
}

struct PassResult {
  bool finished = false;
  bool complete = true;    // ran to its end within the time
  bool exhaustive = true;  // no tick had more states than the width
  bool words_cut = false;
  Plan plan;
  std::int32_t race_ticks = 0;
};

using Clock = std::chrono::steady_clock;

class Beam {
 public:
  Beam(const Options& options, Clock::time_point deadline, ThreadPool& pool)
      : options_(options), deadline_(deadline), pool_(pool) {
    rules_.max_length = options.word_length;
  }

  // One pass keeping `width` states per tick; stops once it cannot beat
  // `best_ticks` (0: no bound yet).
  PassResult Run(int width, std::int32_t best_ticks, bool first);
  std::int64_t Positions() const { return positions_.load(); }

 private:
  // Every state one tick after the layer's, merged.
  Layer Expand(const std::vector<Node>& layer, bool& words_cut);
  // The plan that leads to `node`, through the links of earlier ticks.
  static Plan PlanTo(const Node& node, const std::vector<std::vector<Link>>& history);
  // Keeps `width` states: half those nearest the finish if they coasted from
  // here, half the fastest, which may still gain more speed.
  void Select(std::vector<const Node*>& next, std::size_t width) const;

  const Options& options_;
  Clock::time_point deadline_;
  ThreadPool& pool_;
  WordRules rules_;
  std::atomic<std::int64_t> positions_{0};
};

Layer Beam::Expand(const std::vector<Node>& layer, bool& words_cut) {
  // A few states are quicker on one thread than handed around.
  const int threads = layer.size() < 64 ? 1 : pool_.Size();
  std::vector<Layer> found(threads);
  std::atomic<bool> cut{false};
  auto expand = [&](int t) {
    std::vector<std::pair<Car, Decision>> moves;
    std::int64_t made = 0;
    for (std::size_t i = t; i < layer.size(); i += threads) {
      if (!Moves(layer[i].car, rules_, moves, made)) cut = true;
      for (auto& [car, decision] : moves) {
        car.Tick();
        if (!Reached(car, options_.target) && !car.Running()) continue;
        Keep(found[t], KeyOf(car), Node{car, static_cast<std::int32_t>(i), decision});
      }
    }
    positions_ += made;
  };
  if (threads == 1)
    expand(0);
  else
    pool_.Run(expand);
  if (cut) words_cut = true;
  Layer merged = std::move(found[0]);
  for (int t = 1; t < threads; ++t)
    for (auto& [key, node] : found[t]) Keep(merged, key, node);
  return merged;
}

Plan Beam::PlanTo(const Node& node, const std::vector<std::vector<Link>>& history) {
  Plan plan;
  plan.decisions.push_back(node.decision);
  std::int32_t parent = node.parent;
  for (std::size_t h = history.size(); h-- > 0;) {
    plan.decisions.push_back(history[h][parent].decision);
    parent = history[h][parent].parent;
  }
  std::reverse(plan.decisions.begin(), plan.decisions.end());
  return plan;
}

void Beam::Select(std::vector<const Node*>& next, std::size_t width) const {
  const std::size_t keep = std::min(next.size(), width);
  const std::size_t by_speed = keep / 2;
  std::partial_sort(next.begin(), next.begin() + by_speed, next.end(),
                    [](const Node* a, const Node* b) {
                      if (a->car.game.car.Speed != b->car.game.car.Speed)
                        return a->car.game.car.Speed > b->car.game.car.Speed;
                      return a->car.game.car.Dist > b->car.game.car.Dist;
                    });
  std::partial_sort(next.begin() + by_speed, next.begin() + keep, next.end(),
                    [this](const Node* a, const Node* b) {
                      const double ea = Estimate(a->car, options_.target);
                      const double eb = Estimate(b->car, options_.target);
                      if (ea != eb) return ea < eb;
                      if (a->car.game.car.Heat != b->car.game.car.Heat)
                        return a->car.game.car.Heat < b->car.game.car.Heat;
                      return a->car.game.car.Rpm > b->car.game.car.Rpm;
                    });
  next.resize(keep);
}

PassResult Beam::Run(int width, std::int32_t best_ticks, bool first) {
  PassResult result;
  std::vector<std::vector<Link>> history;
  std::vector<Node> layer{{Car::Started(), -1, {}}};
  for (;;) {
    // The first pass always ends, so there is a race to show.
    if (!first && Clock::now() > deadline_) {
      result.complete = false;
      return result;
    }
    const Layer merged = Expand(layer, result.words_cut);
    // The states are sorted and copied through pointers: a car is large.
    std::vector<const Node*> next;
    next.reserve(merged.size());
    for (const auto& [key, node] : merged) next.push_back(&node);
    // A finisher ends the pass: this tick is the pass's result.
    const Node* finisher = nullptr;
    for (const Node* node : next)
      if (Reached(node->car, options_.target) &&
          (!finisher || node->car.game.car.Dist > finisher->car.game.car.Dist))
        finisher = node;
    if (finisher) {
      result.finished = true;
      result.plan = PlanTo(*finisher, history);
      result.race_ticks = finisher->car.race_ticks;
      return result;
    }
    if (best_ticks > 0 && options_.top_speed > 0) {
      // Provably too slow: dropping them keeps a pass exhaustive.
      const double metres_per_tick = options_.top_speed / 60 * (1 + 1e-9);
      std::erase_if(next, [&](const Node* node) {
        const Car& car = node->car;
        return car.game.start.Race_On &&
               car.game.car.Dist + (best_ticks - 1 - car.race_ticks) * metres_per_tick <
                   options_.target;
      });
    }
    if (next.empty()) return result;
    if (best_ticks > 0 && next.front()->car.game.start.Race_On &&
        next.front()->car.race_ticks + 1 >= best_ticks)
      return result;
    if (next.size() > static_cast<std::size_t>(width)) result.exhaustive = false;
    Select(next, static_cast<std::size_t>(width));
    std::vector<Link> links;
    links.reserve(next.size());
    for (const Node* node : next) links.push_back({node->parent, node->decision});
    history.push_back(std::move(links));
    layer.clear();
    for (const Node* node : next) layer.push_back(*node);
    if (options_.progress) {
      const double left = std::chrono::duration<double>(deadline_ - Clock::now()).count();
      options_.progress(Positions(), best_ticks, std::max(0.0, left));
    }
  }
}

}  // namespace

bool SameFuture(const Car& a, const Car& b) {
  return KeyOf(a) == KeyOf(b);
}

Found FindFastest(const Options& options) {
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(std::max(0.0, options.seconds)));
  ThreadPool pool(options.threads);
  Beam beam(options, deadline, pool);
  Found found;
  for (int width = std::max(1, options.first_width);; width *= 2) {
    const PassResult pass =
        beam.Run(width, found.finished ? found.race_ticks : options.max_ticks, found.passes == 0);
    if (!pass.complete) break;
    ++found.passes;
    found.exhaustive = pass.exhaustive;
    found.words_cut = found.words_cut || pass.words_cut;
    found.width = width;
    if (pass.finished && (!found.finished || pass.race_ticks < found.race_ticks)) {
      found.finished = true;
      found.plan = pass.plan;
      found.race_ticks = pass.race_ticks;
    }
    // A pass that never had to drop a state tried every plan.
    if (pass.exhaustive) break;
    if (options.max_passes > 0 && found.passes >= options.max_passes) break;
    if (Clock::now() > deadline || width > (1 << 24)) break;
  }
  found.positions = beam.Positions();
  if (found.finished) found.race_time = Play(found.plan, options.target).race_time;
  return found;
}

}  // namespace Unit1::fastest
