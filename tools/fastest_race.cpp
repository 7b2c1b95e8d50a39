#include "tools/fastest_race.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "race/numbers.h"
#include "race/texts.h"

namespace Unit1::fastest {
namespace {

bool Reached(const Car& car, double target) {
  return car.game.Race_On && car.game.Dist >= target;
}

}  // namespace

Car Car::Started() {
  Car car;
  NoWindow no_window;
  car.game.FormCreate(no_window);
  car.game.Image15Click(no_window);
  return car;
}

bool Car::GearDown() {
  if (!game.keys.available[0]) return false;
  NoWindow no_window;
  game.Image9Click(no_window);
  return true;
}

bool Car::ToggleThrottle() {
  if (!game.keys.available[1]) return false;
  NoWindow no_window;
  game.Image10Click(no_window);
  return true;
}

bool Car::GearUp() {
  if (!game.keys.available[2]) return false;
  NoWindow no_window;
  game.Image11Click(no_window);
  return true;
}

void Car::Tick() {
  if (!Running()) return;
  const bool racing = game.Race_On || game.Counting;
  NoWindow no_window;
  game.Timer5Timer(no_window);
  if (racing && game.Race_On) ++race_ticks;
}

void Apply(Car& car, Decision decision) {
  if (decision.toggle) car.ToggleThrottle();
  for (int i = 0; i < decision.length; ++i) {
    if ((decision.word >> i) & 1)
      car.GearUp();
    else
      car.GearDown();
  }
}

Outcome Play(const Plan& plan, double target) {
  Outcome outcome;
  Car car = Car::Started();
  for (const Decision& decision : plan.decisions) {
    Apply(car, decision);
    car.Tick();
    if (Reached(car, target)) {
      outcome.finished = true;
      break;
    }
    if (!car.Running()) break;
  }
  outcome.race_ticks = car.race_ticks;
  outcome.race_time = car.game.Race_Time;
  outcome.car = car;
  return outcome;
}

std::vector<Car> Trace(const Plan& plan, double target) {
  std::vector<Car> cars;
  Car car = Car::Started();
  for (const Decision& decision : plan.decisions) {
    Apply(car, decision);
    car.Tick();
    cars.push_back(car);
    if (Reached(car, target) || !car.Running()) break;
  }
  return cars;
}

double RaceTimeAfter(std::int32_t ticks) {
  double time = 0;
  for (std::int32_t i = 0; i < ticks; ++i) time = Stored(Ext(time) + kSixHundredths);
  return time;
}

// ---------------------------------------------------------------------------
// Scripts.

namespace {

constexpr int kTickMs = 60;
// Clicks before tick n (counted from the first countdown tick, from 1) are
// made at this many milliseconds before it.
constexpr int kClickLead = 20;

std::string GearName(double gear) {
  return gear == 0 ? "neutral" : "gear " + NumberText(gear);
}

std::string WordText(Decision decision) {
  std::string text;
  for (int i = 0; i < decision.length; ++i) text += ((decision.word >> i) & 1) ? 'U' : 'D';
  return text;
}

}  // namespace

std::string Script(const Plan& plan, double target, const std::string& summary) {
  std::ostringstream out;
  std::istringstream lines(summary);
  for (std::string line; std::getline(lines, line);) out << "# " << line << '\n';
  out << "#\n"
         "# Key 5 starts the countdown; a tick comes every 60 ms from then on. Before\n"
         "# a tick the clicks of keys 2 (throttle), 1 (down) and 3 (up) act one after\n"
         "# another on the Speed of the last tick; the comment before each group says\n"
         "# what the tick then made of the car.\n";
  out << "0 key 5\n";
  Car car = Car::Started();
  std::int32_t tick = 0;
  for (const Decision& decision : plan.decisions) {
    ++tick;
    const std::int64_t ms = std::int64_t{tick} * kTickMs - kClickLead;
    Car before = car;
    Apply(car, decision);
    car.Tick();
    if ((decision.toggle || decision.length > 0) && car.game.Race_On) {
      out << "# tick " << car.race_ticks << ": " << (decision.length ? WordText(decision) : "")
          << (decision.toggle ? std::string(decision.length ? " " : "") + "throttle" : "") << " -> "
          << GearName(Stored(Ext(before.game.Gear))) << " to " << GearName(car.game.Gear) << ", "
          << NumberText(car.game.Rpm) << " rpm, " << NumberText(car.game.Speed) << " km/h, heat "
          << car.game.Heat << ", " << NumberText(car.game.Dist) << " m\n";
    } else if (decision.toggle) {
      out << "# countdown: throttle " << (car.game.Throttle == kThrottleOpen ? "open" : "closed")
          << '\n';
    }
    if (decision.toggle) out << ms << " key 2\n";
    for (int i = 0; i < decision.length; ++i)
      out << ms << " key " << (((decision.word >> i) & 1) ? 3 : 1) << '\n';
    if (Reached(car, target) || !car.Running()) break;
  }
  out << std::int64_t{tick + 2} * kTickMs << " end\n";
  return out.str();
}

// ---------------------------------------------------------------------------
// The beam.

namespace {

struct CarKey {
  double gear, rpm, speed, start_z, dist;
  std::int32_t heat;
  std::uint32_t seed;
  char throttle;
  bool counting, key1, key3;
  bool operator==(const CarKey&) const = default;
};

// States that agree in everything but the distance have the same futures,
// only shifted down the road: keep the furthest. While the start line still
// moves, the distance steers it, so it is part of the key then.
CarKey KeyOf(const Car& car) {
  return {car.game.Gear,
          car.game.Rpm,
          car.game.Speed,
          car.game.Start_Line.Z1,
          car.game.Counting ? car.game.Dist : 0.0,
          car.game.Heat,
          car.game.Random_Seed,
          car.game.Throttle,
          car.game.Counting,
          car.game.keys.available[0],
          car.game.keys.available[2]};
}

struct CarKeyHash {
  std::size_t operator()(const CarKey& key) const {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, std::size_t size) {
      const auto* bytes = static_cast<const unsigned char*>(data);
      for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    };
    mix(&key.gear, sizeof key.gear);
    mix(&key.rpm, sizeof key.rpm);
    mix(&key.speed, sizeof key.speed);
    mix(&key.start_z, sizeof key.start_z);
    mix(&key.dist, sizeof key.dist);
    mix(&key.heat, sizeof key.heat);
    mix(&key.seed, sizeof key.seed);
    mix(&key.throttle, 1);
    const unsigned char flags = (key.counting ? 1 : 0) | (key.key1 ? 2 : 0) | (key.key3 ? 4 : 0);
    mix(&flags, 1);
    return static_cast<std::size_t>(h);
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

struct GearKey {
  double gear, rpm;
  bool key1, key3;
  bool operator==(const GearKey&) const = default;
};

struct GearKeyHash {
  std::size_t operator()(const GearKey& key) const {
    std::uint64_t bits;
    std::memcpy(&bits, &key.rpm, sizeof bits);
    bits ^= static_cast<std::uint64_t>(key.gear * 4 + key.key1 * 2 + key.key3) << 56;
    return static_cast<std::size_t>(bits * 0x9E3779B97F4A7C15ull);
  }
};

// Revolutions of -500 or less all end at 0 in the next run of the engine
// rules (no run adds more than 500), and no click brings them back above 0,
// so they are one and the same for the rest of the tick.
constexpr double kDeadRpm = -500;

GearKey GearKeyOf(const Car& car) {
  return {car.game.Gear, car.game.Rpm <= kDeadRpm ? kDeadRpm : car.game.Rpm,
          car.game.keys.available[0], car.game.keys.available[2]};
}

// Every distinct (gear, revolutions, key availability) that words of at most
// `length` gear clicks reach from the car, each with its shortest word.
void GearWords(const Car& car, int length, std::vector<std::pair<Car, Decision>>& out) {
  out.clear();
  out.push_back({car, Decision{}});
  if (!car.game.Race_On) return;
  std::unordered_set<GearKey, GearKeyHash> seen;
  seen.insert(GearKeyOf(car));
  std::size_t begin = 0;
  for (int level = 0; level < length; ++level) {
    const std::size_t end = out.size();
    for (std::size_t i = begin; i < end; ++i) {
      for (int up = 0; up < 2; ++up) {
        Car next = out[i].first;
        // A gear down in neutral changes no number.
        if (!up && next.game.Gear == 0) continue;
        if (!(up ? next.GearUp() : next.GearDown())) continue;
        if (!seen.insert(GearKeyOf(next)).second) continue;
        Decision decision = out[i].second;
        decision.word = static_cast<std::uint16_t>(decision.word | (up << decision.length));
        decision.length = static_cast<std::uint8_t>(decision.length + 1);
        out.push_back({next, decision});
      }
    }
    begin = end;
  }
}

// Race ticks still needed if the car kept its speed: the beam's order.
double Estimate(const Car& car, double target) {
  const double left = std::max(0.0, target - car.game.Dist);
  if (car.game.Speed <= 0) return 1e9 + left;
  return left / (car.game.Speed / 60);
}

struct PassResult {
  bool finished = false;
  bool complete = true;    // ran to its end within the time
  bool exhaustive = true;  // no tick had more states than the width
  Plan plan;
  std::int32_t race_ticks = 0;
};

using Clock = std::chrono::steady_clock;

class Beam {
 public:
  Beam(const Options& options, Clock::time_point deadline, std::atomic<std::int64_t>& positions)
      : options_(options), deadline_(deadline), positions_(positions) {}

  // One pass keeping `width` states per tick; stops once it cannot beat
  // `best_ticks` (0: no bound yet).
  PassResult Run(int width, std::int32_t best_ticks, std::int32_t shown_best, bool first) {
    PassResult result;
    std::vector<std::vector<Link>> history;
    std::vector<Node> layer;
    const Car start = Car::Started();
    layer.push_back({start, -1, {}});
    const int threads = std::max(1, options_.threads);
    for (std::int32_t tick = 1;; ++tick) {
      // The first pass always ends, so there is a race to show.
      if (!first && Clock::now() > deadline_) {
        result.complete = false;
        return result;
      }
      std::vector<std::unordered_map<CarKey, Node, CarKeyHash>> found(threads);
      std::vector<std::thread> workers;
      std::vector<int> finishers(threads, -1);
      for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
          std::vector<std::pair<Car, Decision>> words;
          std::int64_t made = 0;
          for (std::size_t i = t; i < layer.size(); i += threads) {
            GearWords(layer[i].car, options_.word_length, words);
            made += static_cast<std::int64_t>(words.size());
            for (const auto& [geared, decision] : words) {
              for (int toggle = 0; toggle < 2; ++toggle) {
                Car car = geared;
                if (toggle && !car.ToggleThrottle()) continue;
                car.Tick();
                ++made;
                Decision full = decision;
                full.toggle = toggle != 0;
                const bool reached = Reached(car, options_.target);
                if (!reached && !car.Running()) continue;
                Node node{car, static_cast<std::int32_t>(i), full};
                auto [it, inserted] = found[t].try_emplace(KeyOf(car), node);
                if (!inserted && car.game.Dist > it->second.car.game.Dist) it->second = node;
                (void)reached;
              }
            }
          }
          positions_ += made;
        });
      }
      for (std::thread& worker : workers) worker.join();
      // Merge.
      std::unordered_map<CarKey, Node, CarKeyHash> merged = std::move(found[0]);
      for (int t = 1; t < threads; ++t)
        for (auto& [key, node] : found[t]) {
          auto [it, inserted] = merged.try_emplace(key, node);
          if (!inserted && node.car.game.Dist > it->second.car.game.Dist) it->second = node;
        }
      std::vector<Node> next;
      next.reserve(merged.size());
      for (auto& [key, node] : merged) next.push_back(node);
      // A finisher ends the pass: this tick is the pass's result.
      const Node* finisher = nullptr;
      for (const Node& node : next)
        if (Reached(node.car, options_.target) &&
            (!finisher || node.car.game.Dist > finisher->car.game.Dist))
          finisher = &node;
      std::vector<Link> links;
      if (finisher) {
        history.push_back({});
        Plan plan;
        plan.decisions.push_back(finisher->decision);
        std::int32_t parent = finisher->parent;
        for (std::size_t h = history.size() - 1; h-- > 0;) {
          plan.decisions.push_back(history[h][parent].decision);
          parent = history[h][parent].parent;
        }
        std::reverse(plan.decisions.begin(), plan.decisions.end());
        result.finished = true;
        result.plan = std::move(plan);
        result.race_ticks = finisher->car.race_ticks;
        return result;
      }
      if (next.empty()) return result;
      if (best_ticks > 0 && next.front().car.game.Race_On &&
          next.front().car.race_ticks + 1 >= best_ticks)
        return result;
      if (next.size() > static_cast<std::size_t>(width)) result.exhaustive = false;
      // Half the width goes to the states nearest the finish if they coasted
      // from here, half to the fastest, which may still gain more speed.
      const std::size_t keep = std::min<std::size_t>(next.size(), width);
      const std::size_t by_speed = keep / 2;
      std::partial_sort(next.begin(), next.begin() + by_speed, next.end(),
                        [](const Node& a, const Node& b) {
                          if (a.car.game.Speed != b.car.game.Speed)
                            return a.car.game.Speed > b.car.game.Speed;
                          return a.car.game.Dist > b.car.game.Dist;
                        });
      std::partial_sort(next.begin() + by_speed, next.begin() + keep, next.end(),
                        [this](const Node& a, const Node& b) {
                          const double ea = Estimate(a.car, options_.target);
                          const double eb = Estimate(b.car, options_.target);
                          if (ea != eb) return ea < eb;
                          if (a.car.game.Heat != b.car.game.Heat)
                            return a.car.game.Heat < b.car.game.Heat;
                          return a.car.game.Rpm > b.car.game.Rpm;
                        });
      next.resize(keep);
      links.reserve(keep);
      for (const Node& node : next) links.push_back({node.parent, node.decision});
      history.push_back(std::move(links));
      layer = std::move(next);
      if (options_.progress) {
        const double left = std::chrono::duration<double>(deadline_ - Clock::now()).count();
        options_.progress(positions_.load(), shown_best, std::max(0.0, left));
      }
    }
  }

 private:
  const Options& options_;
  Clock::time_point deadline_;
  std::atomic<std::int64_t>& positions_;
};

}  // namespace

Found FindFastest(const Options& options) {
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(std::max(0.0, options.seconds)));
  std::atomic<std::int64_t> positions{0};
  Beam beam(options, deadline, positions);
  Found found;
  for (int width = std::max(1, options.first_width);; width *= 2) {
    const PassResult pass = beam.Run(width, found.finished ? found.race_ticks : options.max_ticks,
                                     found.finished ? found.race_ticks : 0, found.passes == 0);
    if (!pass.complete) break;
    ++found.passes;
    found.exhaustive = pass.exhaustive;
    found.width = width;
    if (pass.finished && (!found.finished || pass.race_ticks < found.race_ticks)) {
      found.finished = true;
      found.plan = pass.plan;
      found.race_ticks = pass.race_ticks;
    }
    // A pass that never had to drop a state tried every plan.
    if (pass.exhaustive || Clock::now() > deadline || width > (1 << 24)) break;
  }
  found.positions = positions.load();
  if (found.finished) found.race_time = Play(found.plan, options.target).race_time;
  return found;
}

// ---------------------------------------------------------------------------
// Brute force: every decision sequence, with the same merging of identical
// states (which only drops exact duplicates) and no beam.

std::int32_t BruteForce(double target, int word_length, std::int32_t max_ticks,
                        std::int64_t* positions) {
  std::vector<Car> layer{Car::Started()};
  std::int64_t made = 0;
  std::vector<std::pair<Car, Decision>> words;
  while (!layer.empty()) {
    std::unordered_map<CarKey, Car, CarKeyHash> next;
    for (const Car& from : layer) {
      GearWords(from, word_length, words);
      for (const auto& [geared, unused] : words) {
        for (int toggle = 0; toggle < 2; ++toggle) {
          Car car = geared;
          if (toggle && !car.ToggleThrottle()) continue;
          car.Tick();
          ++made;
          if (Reached(car, target)) {
            if (positions) *positions = made;
            return car.race_ticks;
          }
          if (!car.Running()) continue;
          auto [it, inserted] = next.try_emplace(KeyOf(car), car);
          if (!inserted && car.game.Dist > it->second.game.Dist) it->second = car;
        }
      }
    }
    layer.clear();
    for (auto& [key, car] : next) layer.push_back(car);
    if (!layer.empty() && layer.front().race_ticks >= max_ticks) break;
  }
  if (positions) *positions = made;
  return 0;
}

// ---------------------------------------------------------------------------
// The shift-up rule.

Plan ShiftAt(double rpm, double target, std::int32_t max_ticks) {
  Plan plan;
  Car car = Car::Started();
  bool opened = false;
  while (car.Running() && !Reached(car, target) && car.race_ticks < max_ticks) {
    Decision decision;
    if (car.game.Race_On && !opened) {
      decision.toggle = true;
      decision.length = 1;
      decision.word = 1;
      opened = true;
    } else if (car.game.Race_On && car.game.Gear < 6 && car.game.Rpm >= rpm) {
      decision.length = 1;
      decision.word = 1;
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

// ---------------------------------------------------------------------------
// The lower bound.
//
// A relaxation that every race obeys. Write v for the speed after a tick and
// U for max(10 v + 5000, Rpm / P(Gear)) while in gear (10 v + 5000 in
// neutral), where P(g) is the product of the gear-down factors from sixth to
// g: P(6) = 1, P(5) = 1.5, P(4) = 2.1, P(3) = 2.73, P(2) = 3.276, P(1) = 3.6036.
//
// * A gear up never leaves more than 10 Speed + 5000 revolutions (both of its
//   formulas stay below that, and it leaves values of 0 or less alone), and a
//   gear down from h to g multiplies by P(g) / P(h). So whatever clicks come
//   between two ticks, the revolutions in gear g are at most P(g) U.
// * A tick adds at most 150 - 20 g revolutions per run of the engine rules,
//   two runs while the start line moves; pull-backs and the sixth-gear limit
//   only take away. In gear the new speed is 0.006 g times that, at most
//   0.0504 U + 3.36 (fourth gear is the best); in neutral the speed only
//   keeps its value or falls. The new U is at most max(10 v + 5000,
//   U + 72.2).
// * A tick whose revolutions end below 9000 has v below 324 in gear and U at
//   most max(10 v + 5000, 9000); only ticks ending above 9000 can do more,
//   and each adds 3 to the heat, which must stay at 249 or less until the
//   finishing tick. While the start line moves, a tick runs the engine twice
//   and the heat may move by 0 instead; that phase lasts only while the start
//   line is in view, which needs the distance before tick k to stay below
//   20 + (k - 2) / 5 metres.
// The first race tick always ends at speed 0 in neutral. The bound keeps, per
// heat and phase, the largest (v, U, distance) any race could reach: the
// rules above are monotone, so the largest values bound every race.

namespace {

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

constexpr double kSlack = 1 + 1e-9;  // rounding of each stored result
constexpr int kHeatLevels = 85;      // heat 0 to 252 in steps of 3

}  // namespace

std::int32_t LowerBoundTicks(double target) {
  // [phase][heat / 3]
  std::vector<std::vector<Reach>> now(2, std::vector<Reach>(kHeatLevels));
  now[1][0] = {true, 0, 5000, 0};
  for (std::int32_t tick = 2; tick < 100000; ++tick) {
    std::vector<std::vector<Reach>> next(2, std::vector<Reach>(kHeatLevels));
    for (int phase = 0; phase < 2; ++phase) {
      for (int level = 0; level < kHeatLevels; ++level) {
        const Reach& from = now[phase][level];
        if (!from.live || level > 83) continue;
        for (int to_phase = 0; to_phase <= phase; ++to_phase) {
          double dist = from.dist;
          if (to_phase == 1) dist = std::min(dist, 20 + (tick - 2) / 5.0 + 2 * from.v / 60 + 1);
          const double hot_v = std::max(from.v, (0.0504 * from.u + 3.36) * kSlack);
          const double hot_u = std::max(10 * hot_v + 5000, from.u + 72.2) * kSlack;
          const double cool_v = std::max(from.v, std::min(324.0, hot_v));
          const double cool_u = std::max(10 * cool_v + 5000, std::min(9000.0, from.u + 72.2));
          const int hot_level = to_phase ? level : level + 1;
          const int cool_level = std::max(0, level - (to_phase ? 2 : 1));
          next[to_phase][hot_level].Merge(hot_v, hot_u, dist + hot_v / 60 * kSlack);
          next[to_phase][cool_level].Merge(cool_v, cool_u, dist + cool_v / 60 * kSlack);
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
