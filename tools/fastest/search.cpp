#include "tools/fastest/search.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <chrono>
#include <cstring>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tools/fastest/thread_pool.h"
#include "tools/fastest/tree.h"
#include "tools/fastest/words.h"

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

CarKey KeyOf(const Race& race) {
  return {race.car.Gear,
          race.car.Rpm,
          race.car.Speed,
          race.road.Start_Line.Z1,
          race.start.Counting ? race.car.Dist : 0.0,
          race.car.Heat,
          race.car.Random_Seed,
          race.car.Throttle,
          race.start.Counting,
          race.keys.available[0],
          race.keys.available[2]};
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

// Of two states with one future the one further down the road; at the same
// distance the one from the earlier state and shorter word, so that the
// threads' order never decides.
bool Better(const Node& a, const Node& b) {
  if (a.race.car.Dist != b.race.car.Dist) return a.race.car.Dist > b.race.car.Dist;
  if (a.parent != b.parent) return a.parent < b.parent;
  if (a.decision.length != b.decision.length) return a.decision.length < b.decision.length;
  return a.decision.keys < b.decision.keys;
}

// The states after a tick, one per future: a table of their places in one
// array, open addressing, as a node per state would cost an allocation each.
class Layer {
 public:
  void Keep(const Node& node) {
    if ((nodes_.size() + 1) * 2 > slots_.size()) Grow(slots_.size() * 2);
    const CarKey key = KeyOf(node.race);
    const std::uint64_t hash = CarKeyHash{}(key);
    for (std::size_t at = Home(hash);; at = (at + 1) & (slots_.size() - 1)) {
      const std::uint32_t slot = slots_[at];
      if (slot == kEmpty) {
        slots_[at] = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(node);
        keys_.push_back(key);
        hashes_.push_back(hash);
        return;
      }
      if (keys_[slot] == key) {
        if (Better(node, nodes_[slot])) nodes_[slot] = node;
        return;
      }
    }
  }
  const std::vector<Node>& Nodes() const { return nodes_; }
  const std::vector<CarKey>& Keys() const { return keys_; }
  const std::vector<std::uint64_t>& Hashes() const { return hashes_; }
  // Empty, keeping its room: the next tick's layer is about as large, and
  // fresh memory costs a page fault per page.
  void Clear() {
    nodes_.clear();
    keys_.clear();
    hashes_.clear();
    std::fill(slots_.begin(), slots_.end(), kEmpty);
  }
  // Room for `count` states without moving any: a state is large.
  void Reserve(std::size_t count) {
    nodes_.reserve(count);
    keys_.reserve(count);
    hashes_.reserve(count);
    if (count * 2 > slots_.size()) Grow(std::bit_ceil(count * 2));
  }

 private:
  static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
  // The hash's top bits: its low ones follow the keys' low mantissa bits,
  // which are often all zero.
  std::size_t Home(std::uint64_t hash) const {
    return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void Grow(std::size_t size) {
    slots_.assign(std::max<std::size_t>(1024, size), kEmpty);
    shift_ = 64 - std::countr_zero(slots_.size());
    for (std::size_t i = 0; i < keys_.size(); ++i)
      for (std::size_t at = Home(hashes_[i]);; at = (at + 1) & (slots_.size() - 1))
        if (slots_[at] == kEmpty) {
          slots_[at] = static_cast<std::uint32_t>(i);
          break;
        }
  }
  std::vector<Node> nodes_;
  std::vector<CarKey> keys_;
  std::vector<std::uint64_t> hashes_;
  std::vector<std::uint32_t> slots_;
  int shift_ = 64;
};

// One thread's share of the states after a tick, from every thread's layer:
// those whose hash falls to it, one per future, kept in place. Which
// thread found a state, and in what order, does not decide which is kept
// (Better does), so the threads' shares make the same states as one thread
// alone.
class Share {
 public:
  void Clear(std::size_t count) {
    nodes_.clear();
    keys_.clear();
    const std::size_t size = std::max<std::size_t>(1024, std::bit_ceil(count * 2 + 1));
    if (slots_.size() != size) {
      slots_.assign(size, kEmpty);
      shift_ = 64 - std::countr_zero(size);
    } else {
      std::fill(slots_.begin(), slots_.end(), kEmpty);
    }
  }
  void Keep(const Node& node, const CarKey& key, std::uint64_t hash) {
    for (std::size_t at = static_cast<std::size_t>((hash * 0xC2B2AE3D27D4EB4Full) >> shift_);;
         at = (at + 1) & (slots_.size() - 1)) {
      const std::uint32_t slot = slots_[at];
      if (slot == kEmpty) {
        slots_[at] = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(&node);
        keys_.push_back(&key);
        return;
      }
      if (*keys_[slot] == key) {
        if (Better(node, *nodes_[slot])) nodes_[slot] = &node;
        return;
      }
    }
  }
  const std::vector<const Node*>& Nodes() const { return nodes_; }

 private:
  static constexpr std::uint32_t kEmpty = ~std::uint32_t{0};
  std::vector<const Node*> nodes_;
  std::vector<const CarKey*> keys_;
  std::vector<std::uint32_t> slots_;
  int shift_ = 64;
};

// The thread whose share a state of this hash falls to.
int ShareOf(std::uint64_t hash, int threads) {
  return static_cast<int>(((hash >> 32) * static_cast<std::uint64_t>(threads)) >> 32);
}

// Race ticks still needed if the car kept its speed.
double Estimate(const Race& race, double target) {
  const double left = std::max(0.0, target - race.car.Dist);
  if (race.car.Speed <= 0) return 1e9 + left;
  return left / (race.car.Speed / 60);
}

// The speed after one gear up now, if that is faster: a car high in a low
// gear is worth more than its speed says.
double Potential(const RaceCar& c) {
  if (c.Gear >= 6 || c.Rpm <= 0 || c.Rpm > 8000) return c.Speed;
  RaceCar up = c;
  KeyAvailability keys;
  up.Image11Click(keys);
  return std::max(c.Speed, 0.006 * up.Gear * up.Rpm);
}

// A total order on states with different keys, so that no sort leaves the
// choice to the hash table's order.
bool KeyLess(const CarKey& x, const CarKey& y) {
  return std::tie(x.gear, x.rpm, x.speed, x.start_z, x.dist, x.heat, x.seed, x.throttle, x.counting,
                  x.key1, x.key3) < std::tie(y.gear, y.rpm, y.speed, y.start_z, y.dist, y.heat,
                                             y.seed, y.throttle, y.counting, y.key1, y.key3);
}

bool KeyLess(const Node& a, const Node& b) {
  return KeyLess(KeyOf(a.race), KeyOf(b.race));
}

// Sorts `items` by `less`, a strict total order, on the pool's threads: each
// sorts a run of them, then the runs merge in pairs. Like any sort by a total
// order it gives the one order, whoever did which part.
template <class T, class Less>
void SortOn(ThreadPool* pool, std::vector<T>& items, std::vector<T>& other, Less less) {
  const std::size_t count = items.size();
  const int parts = pool && count >= 4096 ? pool->Size() : 1;
  if (parts == 1) {
    std::sort(items.begin(), items.end(), less);
    return;
  }
  std::vector<std::size_t> bounds(parts + 1);
  for (int part = 0; part <= parts; ++part) bounds[part] = count * part / parts;
  pool->Run([&](int part) {
    std::sort(items.begin() + static_cast<std::ptrdiff_t>(bounds[part]),
              items.begin() + static_cast<std::ptrdiff_t>(bounds[part + 1]), less);
  });
  other.resize(count);
  std::vector<T>*from = &items, *to = &other;
  for (int width = 1; width < parts; width *= 2) {
    pool->Run([&](int pair) {
      const int low = 2 * width * pair;
      if (low >= parts) return;
      const int middle = std::min(parts, low + width), high = std::min(parts, low + 2 * width);
      const auto at = [&](int part) {
        return from->begin() + static_cast<std::ptrdiff_t>(bounds[part]);
      };
      std::merge(at(low), at(middle), at(middle), at(high),
                 to->begin() + static_cast<std::ptrdiff_t>(bounds[low]), less);
    });
    std::swap(from, to);
  }
  if (from != &items) items.swap(other);
}

// In neutral at 0 rpm with the throttle not open, the engine stays at 0 and
// the speed stays as it is, tick after tick, for free.
bool Coasts(const Race& race) {
  const RaceCar& c = race.car;
  return race.start.Race_On && c.Gear == 0 && c.Rpm == 0 && c.Throttle != kThrottleOpen &&
         c.Speed > 0;
}

// Coasts this slow are not followed: a crawl would take as many ticks.
constexpr std::int32_t kMostCoastTicks = 20000;

// The race tick at which a coasting car reaches the target, or 0 if not
// before `limit` (0: within kMostCoastTicks).
std::int32_t CoastFinish(const Race& race, double target, std::int32_t limit) {
  RaceCar c = race.car;
  std::int32_t ticks = race.race_ticks;
  if (limit <= 0) limit = ticks + kMostCoastTicks;
  // Short of the limit at its speed: not worth the ticks.
  if (ticks + (target - c.Dist) / (c.Speed / 60) * (1 - 1e-9) >= limit) return 0;
  while (c.Dist < target) {
    if (ticks >= limit) return 0;
    c.Race();
    ++ticks;
  }
  return ticks >= limit ? 0 : ticks;
}

struct PassResult {
  bool complete = true;    // ran to its end within the budget and the time
  bool timed_out = false;  // stopped by the time with positions left
  bool exhaustive = true;  // no tick had more states than the width
  bool words_cut = false;
};

using Clock = std::chrono::steady_clock;

// What choosing the states kept reads, worked out once per state (a layer
// holds hundreds of thousands), and its room, kept from tick to tick.
struct Selection {
  struct Entry {
    std::uint32_t seed;
    std::uint32_t rank;  // among the states at its place, nearest first
    double estimate;
    double potential;
    double dist;
    std::uint32_t at;  // in the states chosen from, and in `keys`
  };
  std::vector<Entry> entries, other;
  // Copied out of the states, as ties are many and a state is large.
  std::vector<CarKey> keys;
  std::vector<const Node*> chosen;
};

void Select(std::vector<const Node*>& next, std::size_t width, double target, Selection& room,
            ThreadPool* pool);

class Beam {
 public:
  Beam(const Options& options, Clock::time_point deadline, ThreadPool& pool)
      : options_(options), deadline_(deadline), pool_(pool), budget_(options.budget) {
    rules_.max_length = options.word_length;
  }

  // Later passes start from the car after `prefix` instead of the start,
  // until the positions made reach `budget` (0: no limit).
  void Root(const Plan& prefix, std::int64_t budget) {
    prefix_ = prefix;
    root_ = Play(prefix, options_.target).race;
    budget_ = budget;
  }

  // One pass keeping `width` states per tick, until no state kept can beat
  // the best race so far.
  PassResult Run(int width, bool first);
  std::int64_t Positions() const { return positions_.load(); }
  // The fastest race found in any pass, 0 ticks for none.
  std::int32_t BestTicks() const { return best_ticks_; }
  const Plan& BestPlan() const { return best_plan_; }

 private:
  // Every state one tick after the layer's, merged, into `next`; valid until
  // the next call. False if the time ran out first: a wide tick takes
  // seconds.
  bool Expand(const std::vector<Node>& layer, bool& words_cut, std::vector<const Node*>& next);
  // The plan that leads to `node`, through the links of earlier ticks.
  Plan PlanTo(const Node& node, const std::vector<std::vector<Link>>& history) const;
  // Races no slower than this are of no use.
  std::int32_t Limit() const { return best_ticks_ > 0 ? best_ticks_ : options_.max_ticks; }
  // Takes the finishers and the coasting states' races; keeps the fastest.
  void Finish(const std::vector<const Node*>& next, const std::vector<std::vector<Link>>& history);
  // Drops the finishers and the states too slow to beat the best race.
  void Prune(std::vector<const Node*>& next);
  bool OverBudget() const { return budget_ > 0 && Positions() >= budget_; }

  const Options& options_;
  Clock::time_point deadline_;
  ThreadPool& pool_;
  std::int64_t budget_;
  Plan prefix_;
  Race root_ = Race::Started();
  WordRules rules_;
  std::atomic<std::int64_t> positions_{0};
  std::int32_t best_ticks_ = 0;
  Plan best_plan_;
  // States after a tick per state before it, last time: room to reserve.
  double per_state_ = 0;
  // Each thread's states and moves, kept from tick to tick.
  std::vector<Layer> parts_;
  std::vector<Share> shares_;
  std::vector<std::vector<std::pair<Race, Decision>>> moves_;
  Selection selection_;
  std::vector<char> kept_;
};

bool Beam::Expand(const std::vector<Node>& layer, bool& words_cut, std::vector<const Node*>& next) {
  // A state's clicks take long enough to hand out even two.
  const int threads = layer.size() < 2 ? 1 : pool_.Size();
  parts_.resize(std::max<std::size_t>(parts_.size(), threads));
  shares_.resize(parts_.size());
  moves_.resize(parts_.size());
  std::atomic<bool> cut{false}, late{false};
  // Each state to the next thread free: their clicks take very different
  // times. Which thread found a state does not decide which is kept.
  std::atomic<std::size_t> taken{0};
  auto expand = [&](int t) {
    Layer& found = parts_[t];
    found.Clear();
    found.Reserve(
        static_cast<std::size_t>(per_state_ * static_cast<double>(layer.size()) / threads * 1.25));
    std::vector<std::pair<Race, Decision>>& moves = moves_[t];
    std::int64_t made = 0;
    for (std::size_t i; !late && (i = taken++) < layer.size();) {
      if (Clock::now() > deadline_) {
        late = true;
        break;
      }
      if (!Moves(layer[i].race, rules_, moves, made)) cut = true;
      for (auto& [race, decision] : moves) {
        race.Tick();
        if (!Reached(race, options_.target) && !race.Running()) continue;
        found.Keep(Node{{static_cast<std::int32_t>(i), decision}, race});
      }
    }
    positions_ += made;
  };
  if (threads == 1)
    expand(0);
  else
    pool_.Run(expand);
  if (cut) words_cut = true;
  if (late) return false;
  next.clear();
  if (threads == 1) {
    for (const Node& node : parts_[0].Nodes()) next.push_back(&node);
  } else {
    // States with one future found by several threads: each thread merges
    // those of its share of the hashes.
    std::size_t total = 0;
    for (int t = 0; t < threads; ++t) total += parts_[t].Nodes().size();
    pool_.Run([&](int share) {
      Share& mine = shares_[share];
      mine.Clear(total / threads + total / (4 * threads) + 64);
      for (int t = 0; t < threads; ++t) {
        const Layer& part = parts_[t];
        const std::vector<std::uint64_t>& hashes = part.Hashes();
        for (std::size_t i = 0; i < hashes.size(); ++i)
          if (ShareOf(hashes[i], threads) == share)
            mine.Keep(part.Nodes()[i], part.Keys()[i], hashes[i]);
      }
    });
    for (int t = 0; t < threads; ++t)
      next.insert(next.end(), shares_[t].Nodes().begin(), shares_[t].Nodes().end());
  }
  per_state_ = static_cast<double>(next.size()) / static_cast<double>(layer.size());
  return true;
}

Plan Beam::PlanTo(const Node& node, const std::vector<std::vector<Link>>& history) const {
  Plan plan = prefix_;
  const std::vector<Decision> path = DecisionsTo(node, history);
  plan.decisions.insert(plan.decisions.end(), path.begin(), path.end());
  return plan;
}

void Beam::Finish(const std::vector<const Node*>& next,
                  const std::vector<std::vector<Link>>& history) {
  // Each thread's fastest of its states, then the fastest of those: a coast
  // can take hundreds of ticks to work out, so the states go out in pieces.
  struct Fastest {
    const Node* node = nullptr;
    std::int32_t ticks = 0;
    void Offer(const Node* other, std::int32_t other_ticks) {
      if (!node || other_ticks < ticks || (other_ticks == ticks && KeyLess(*other, *node))) {
        node = other;
        ticks = other_ticks;
      }
    }
  };
  std::vector<Fastest> fastest_of(pool_.Size());
  const std::int32_t limit = Limit();
  pool_.ForEach(next.size(), 256, [&](std::size_t begin, std::size_t end, int thread) {
    for (std::size_t i = begin; i < end; ++i) {
      const Node* node = next[i];
      std::int32_t ticks = 0;
      if (Reached(node->race, options_.target))
        ticks = node->race.race_ticks;
      else if (Coasts(node->race))
        ticks = CoastFinish(node->race, options_.target, limit);
      if (ticks == 0 || (limit > 0 && ticks >= limit)) continue;
      fastest_of[thread].Offer(node, ticks);
    }
  });
  Fastest best;
  for (const Fastest& of : fastest_of)
    if (of.node) best.Offer(of.node, of.ticks);
  const Node* fastest = best.node;
  const std::int32_t fastest_ticks = best.ticks;
  if (!fastest) return;
  best_ticks_ = fastest_ticks;
  best_plan_ = PlanTo(*fastest, history);
  // The coast: no click at all to the finish.
  best_plan_.decisions.resize(best_plan_.decisions.size() + fastest_ticks -
                              fastest->race.race_ticks);
}

// A finisher's race is over; states that could not finish before the best
// race so far even at the top speed are provably too slow, and dropping them
// keeps a pass exhaustive. Each state read on some thread, in pieces: a
// layer's states lie in the caches of the threads that made them.
void Beam::Prune(std::vector<const Node*>& next) {
  const std::int32_t limit = Limit();
  const double metres_per_tick = options_.top_speed / 60 * (1 + 1e-9);
  auto drop = [&](const Race& race) {
    if (Reached(race, options_.target)) return true;
    if (limit == 0 || !race.start.Race_On) return false;
    if (race.race_ticks + 1 >= limit) return true;
    return options_.top_speed > 0 &&
           race.car.Dist + (limit - 1 - race.race_ticks) * metres_per_tick < options_.target;
  };
  kept_.resize(next.size());
  pool_.ForEach(next.size(), 1024, [&](std::size_t begin, std::size_t end, int) {
    for (std::size_t i = begin; i < end; ++i) kept_[i] = !drop(next[i]->race);
  });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < next.size(); ++i)
    if (kept_[i]) next[kept++] = next[i];
  next.resize(kept);
}

// Keeps `width` states. Three quarters go round the places in the fixed
// sequence of pull-backs: at each place the state nearest the finish if it
// coasted from here, then the second nearest, and so on. A car that spent
// draws on ticks in neutral is behind for a while, but its next boost may
// meet a pair of small pull-backs and overtake the others. Of the rest, half
// are the fastest after one gear up, which may still gain speed, and half
// the nearest.
void Select(std::vector<const Node*>& next, std::size_t width, double target, Selection& room,
            ThreadPool* pool) {
  using Entry = Selection::Entry;
  const std::vector<CarKey>& keys = room.keys;
  auto nearer = [&keys](const Entry& a, const Entry& b) {
    return a.estimate != b.estimate ? a.estimate < b.estimate : KeyLess(keys[a.at], keys[b.at]);
  };
  auto faster = [&keys](const Entry& a, const Entry& b) {
    if (a.potential != b.potential) return a.potential > b.potential;
    if (keys[a.at].speed != keys[b.at].speed) return keys[a.at].speed > keys[b.at].speed;
    if (a.dist != b.dist) return a.dist > b.dist;
    return KeyLess(keys[a.at], keys[b.at]);
  };
  std::vector<Entry>& entries = room.entries;
  entries.resize(next.size());
  room.keys.resize(next.size());
  const auto enter = [&](std::size_t begin, std::size_t end, int) {
    for (std::size_t i = begin; i < end; ++i) {
      const Race& race = next[i]->race;
      entries[i] = {race.car.Random_Seed,   0,
                    Estimate(race, target), Potential(race.car),
                    race.car.Dist,          static_cast<std::uint32_t>(i)};
      room.keys[i] = KeyOf(race);
    }
  };
  if (pool)
    pool->ForEach(next.size(), 4096, enter);
  else
    enter(0, next.size(), 0);
  SortOn(pool, entries, room.other, [&](const Entry& a, const Entry& b) {
    return a.seed != b.seed ? a.seed < b.seed : nearer(a, b);
  });
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (entries[i].seed == entries[i - 1].seed) entries[i].rank = entries[i - 1].rank + 1;
  const std::size_t round_robin = width * 3 / 4;
  std::nth_element(entries.begin(), entries.begin() + round_robin, entries.end(),
                   [&](const Entry& a, const Entry& b) {
                     return a.rank != b.rank ? a.rank < b.rank : nearer(a, b);
                   });
  const auto rest = entries.begin() + round_robin;
  const auto by_speed = rest + (width - round_robin) / 2;
  std::partial_sort(rest, by_speed, entries.end(), faster);
  std::partial_sort(by_speed, entries.begin() + width, entries.end(), nearer);
  room.chosen.clear();
  for (auto it = entries.begin(); it != entries.begin() + width; ++it)
    room.chosen.push_back(next[it->at]);
  next.swap(room.chosen);
}

PassResult Beam::Run(int width, bool first) {
  PassResult result;
  std::vector<std::vector<Link>> history;
  std::vector<Node> layer{Node{{}, root_}};
  std::vector<const Node*> next;
  for (;;) {
    // The first pass runs to its end whatever the budget, so that every
    // budget has a race to show; the time stops every pass, as the run must
    // end within it, and the best race of the ticks before stands.
    const bool over_budget = !first && OverBudget();
    // The states are sorted and copied through pointers: a car is large.
    if (over_budget || Clock::now() > deadline_ || !Expand(layer, result.words_cut, next)) {
      result.complete = false;
      result.timed_out = !over_budget;
      return result;
    }
    Finish(next, history);
    // Of a wide tick, choosing the states kept can take seconds too.
    if (Clock::now() > deadline_) {
      result.complete = false;
      result.timed_out = true;
      return result;
    }
    Prune(next);
    if (next.empty()) return result;
    if (next.size() > static_cast<std::size_t>(width)) {
      result.exhaustive = false;
      Select(next, static_cast<std::size_t>(width), options_.target, selection_, &pool_);
    }
    assert(next.size() <= static_cast<std::size_t>(width));
    // The order of the next layer's states decides ties in Keep.
    std::sort(next.begin(), next.end(),
              [](const Node* a, const Node* b) { return KeyLess(*a, *b); });
    // One state per future, in one order: the ties above rest on it.
    assert(std::adjacent_find(next.begin(), next.end(), [](const Node* a, const Node* b) {
             return !KeyLess(*a, *b);
           }) == next.end());
    std::vector<Link> links;
    links.reserve(next.size());
    for (const Node* node : next) {
      // Every link names a state of the layer before.
      assert(node->parent >= 0 && static_cast<std::size_t>(node->parent) < layer.size());
      links.push_back(*node);
    }
    history.push_back(std::move(links));
    layer.clear();
    for (const Node* node : next) layer.push_back(*node);
    if (options_.progress) {
      const double left = std::chrono::duration<double>(deadline_ - Clock::now()).count();
      options_.progress(Positions(), best_ticks_, std::max(0.0, left));
    }
  }
}

}  // namespace

std::vector<std::size_t> Choose(const std::vector<Race>& cars, std::size_t width, double target) {
  std::vector<Node> nodes;
  nodes.reserve(cars.size());
  for (std::size_t i = 0; i < cars.size(); ++i)
    nodes.push_back(Node{{static_cast<std::int32_t>(i), {}}, cars[i]});
  std::vector<const Node*> kept;
  for (const Node& node : nodes) kept.push_back(&node);
  Selection room;
  if (kept.size() > width) Select(kept, width, target, room, nullptr);
  std::vector<std::size_t> places;
  for (const Node* node : kept) places.push_back(static_cast<std::size_t>(node->parent));
  return places;
}

bool SameFuture(const Race& a, const Race& b) {
  return KeyOf(a) == KeyOf(b);
}

namespace {

// Passes four times wider each time, from `width`, until one keeps every
// state, the positions reach `budget` or the time runs out. The last pass,
// cut by the budget, is most of the work, and a wide beam finds its first
// coasting races early.
void Passes(Beam& beam, const Options& options, int width, std::int64_t budget, Found& found) {
  for (bool first = true;; width *= 4, first = false) {
    const PassResult pass = beam.Run(width, first);
    found.words_cut = found.words_cut || pass.words_cut;
    found.timed_out = pass.timed_out;
    if (!pass.complete) break;
    ++found.passes;
    found.exhaustive = pass.exhaustive;
    found.width = width;
    // A pass that never had to drop a state tried every plan.
    if (pass.exhaustive) break;
    if (options.max_passes > 0 && found.passes >= options.max_passes) break;
    if (width > (1 << 24)) break;
    if (budget > 0 && beam.Positions() >= budget) break;
  }
}

// The race ticks that leave the race faster than before them, but the last,
// latest first, each as the number of the plan's decisions up to it: the
// roots that re-plan its end. After its last boost the race coasts, as no
// boost paid any more.
std::vector<std::size_t> Boosts(const Plan& plan, double target) {
  const std::vector<Race> trace = Trace(plan, target);
  std::vector<std::size_t> boosts;
  for (std::size_t i = 1; i < trace.size(); ++i)
    if (trace[i].start.Race_On && trace[i].car.Speed > trace[i - 1].car.Speed)
      boosts.push_back(i + 1);
  if (!boosts.empty()) boosts.pop_back();
  std::reverse(boosts.begin(), boosts.end());
  return boosts;
}

// The passes from the start keep this many times fewer states per tick than
// a pass that re-plans the end: with half the race fixed, a wide beam late in
// the race finds the boosts on small pull-backs that a narrow one drops.
constexpr int kEndWidening = 16;

// Passes that re-plan the best race from its boosts, one each, until
// `budget`. A faster race found brings its own boosts, from the latest on.
void ReplanEnd(Beam& beam, const Options& options, int width, std::int64_t budget, Found& found) {
  std::size_t below = std::numeric_limits<std::size_t>::max();
  while (beam.Positions() < budget) {
    const std::vector<std::size_t> boosts = Boosts(beam.BestPlan(), options.target);
    const auto root = std::find_if(boosts.begin(), boosts.end(),
                                   [below](std::size_t decisions) { return decisions < below; });
    if (root == boosts.end()) return;
    const std::int32_t best = beam.BestTicks();
    const std::vector<Decision>& plan = beam.BestPlan().decisions;
    beam.Root(Plan{{plan.begin(), plan.begin() + static_cast<std::ptrdiff_t>(*root)}}, budget);
    const PassResult pass = beam.Run(width, false);
    ++found.end_passes;
    found.end_width = width;
    found.words_cut = found.words_cut || pass.words_cut;
    found.timed_out = pass.timed_out;
    found.end_cut = pass.timed_out;
    if (!pass.complete) return;
    below = beam.BestTicks() < best ? std::numeric_limits<std::size_t>::max() : *root;
  }
}

}  // namespace

Found FindFastest(const Options& options) {
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(std::max(0.0, options.seconds)));
  ThreadPool pool(options.threads);
  Beam beam(options, deadline, pool);
  Found found;
  const Clock::time_point began = Clock::now();
  Passes(beam, options, std::max(1, options.first_width), options.budget, found);
  const Clock::time_point passed = Clock::now();
  found.passes_seconds = std::chrono::duration<double>(passed - began).count();
  if (options.budget > 0 && options.end_budget > 0 && beam.BestTicks() > 0 && !found.exhaustive &&
      !found.timed_out)
    ReplanEnd(beam, options, found.width * kEndWidening, options.budget + options.end_budget,
              found);
  found.end_seconds = std::chrono::duration<double>(Clock::now() - passed).count();
  found.positions = beam.Positions();
  if (beam.BestTicks() > 0) {
    found.finished = true;
    found.plan = beam.BestPlan();
    found.race_ticks = beam.BestTicks();
    found.race_time = Play(found.plan, options.target).race_time;
  }
  return found;
}

}  // namespace Unit1::fastest
