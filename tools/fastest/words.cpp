#include "tools/fastest/words.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_set>

#include "race/race_car.h"

namespace Unit1::fastest {
namespace {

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

// Revolutions at kDeadRpm or less all end at 0 in the next run of the
// engine rules, and no click brings them back above 0, so they are one and
// the same for the rest of the tick.
GearKey GearKeyOf(const Race& race) {
  return {race.car.Gear, race.car.Rpm <= kDeadRpm ? kDeadRpm : race.car.Rpm, race.keys.available[0],
          race.keys.available[2]};
}

// A gear state on the pumps' way, with its word.
struct Geared {
  RaceCar car;
  KeyAvailability keys;
  Decision word;
};

// The states per gear the pumps go on from: the largest revolutions (a gear
// down multiplies them), and those on either side of the point where a gear
// up gives the most (10 Speed + 5000, from just above it).
constexpr std::size_t kShortlisted = 16;

struct Shortlist {
  std::vector<Geared> largest, below, above;
};

// Keeps the `kShortlisted` best of `list` by `better`, without equal revolutions.
template <class Better>
void Offer(std::vector<Geared>& list, const Geared& state, Better better) {
  for (const Geared& other : list)
    if (other.car.Rpm == state.car.Rpm) return;
  if (list.size() == kShortlisted && !better(state, list.back())) return;
  if (list.size() == kShortlisted) list.pop_back();
  list.insert(std::upper_bound(list.begin(), list.end(), state, better), state);
}

// The most sixth gear can hold, 10 Speed + 5000, comes of a gear up from
// exactly 8000 in fifth; a word gets only as near 8000 as its sums of
// 10 Speed - 3000 and products of gear-down factors allow, and every rpm
// short of it is 2.1 rpm short in fourth. So the pumps also aim at it from
// both ends: the few-click words back from 8000 in fifth give targets in
// every gear, and a beam of words from the car keeps per gear those nearest
// a target, each distance weighed by how much the target's word magnifies
// it, and finishes them with the target's word.
struct Target {
  double rpm;
  double weight;      // rpm lost in sixth per rpm away from `rpm`
  std::uint32_t ups;  // click i of the word is an up if bit i is set
  int length;
};

constexpr int kTargetClicks = 7;
constexpr std::size_t kAimed = 8;
constexpr int kAimLevels = 40;
// Room in a decision for the throttle's clicks before the word and the gear
// downs from sixth to neutral after it.
constexpr int kAimRoom = Decision::kCapacity - 2 - 6;

using Targets = std::array<std::vector<Target>, 7>;

// The targets at `speed`, each gear's by revolutions.
void TargetsAt(double speed, Targets& targets) {
  const double added = 10 * speed - kShiftCost;
  struct Back {
    int gear;
    Target target;
  };
  // The last click is the gear up from fifth; each step back puts a click
  // before the word.
  std::vector<Back> back{{kTopGear - 1, {kShiftPeakRpm, 1, 1, 1}}};
  for (std::size_t begin = 0, level = 1; level < kTargetClicks; ++level) {
    const std::size_t end = back.size();
    for (std::size_t i = begin; i < end; ++i) {
      const Back from = back[i];
      const Target& t = from.target;
      const std::uint32_t up = t.ups << 1 | 1, down = t.ups << 1;
      if (from.gear >= 1) {
        // A gear up into this gear, from at most 8000 or from above it.
        if (const double below = t.rpm - added; below > 0 && below <= kShiftPeakRpm)
          back.push_back({from.gear - 1, {below, t.weight, up, t.length + 1}});
        if (const double above = (added + (kShiftAbovePeak + kShiftCost) - t.rpm) / 3;
            above > kShiftPeakRpm)
          back.push_back({from.gear - 1, {above, 3 * t.weight, up, t.length + 1}});
      }
      if (from.gear < kTopGear) {
        const double factor = 1 + 0.1 * from.gear;
        back.push_back({from.gear + 1, {t.rpm / factor, t.weight * factor, down, t.length + 1}});
      }
    }
    begin = end;
  }
  for (auto& list : targets) list.clear();
  for (const Back& b : back) targets[b.gear].push_back(b.target);
  for (auto& list : targets)
    std::sort(list.begin(), list.end(),
              [](const Target& a, const Target& b) { return a.rpm < b.rpm; });
}

// The most revolutions in sixth the aim finds from `from`, with its word, or
// nothing below `floor`.
std::optional<Geared> Aim(const Geared& from, double speed, double floor) {
  thread_local Targets targets;
  TargetsAt(speed, targets);
  std::optional<Geared> best;
  double most = floor;
  const double top = 10 * speed + kShiftBaseRpm;
  struct Aimed {
    Geared state;
    double away;
  };
  // Finishes `state` with the words of the targets nearest it; returns how
  // far it is from them.
  auto finish = [&](const Geared& state) {
    const std::vector<Target>& list = targets[static_cast<int>(state.car.Gear)];
    const double rpm = state.car.Rpm;
    double away = std::numeric_limits<double>::infinity();
    const auto at = std::lower_bound(list.begin(), list.end(), rpm,
                                     [](const Target& t, double r) { return t.rpm < r; });
    for (auto t = at - std::min<std::ptrdiff_t>(2, at - list.begin());
         t != list.end() && t < at + 2; ++t) {
      const double lost = t->weight * std::abs(rpm - t->rpm);
      away = std::min(away, lost);
      if (top - lost <= most || state.word.length + t->length > kAimRoom) continue;
      Geared done = state;
      bool acts = true;
      for (int i = t->length - 1; i >= 0 && acts; --i) {
        const Click key = (t->ups >> i) & 1 ? Click::Up : Click::Down;
        acts = Press(done.car, done.keys, key);
        done.word.Push(key);
      }
      if (acts && done.car.Gear == kTopGear && done.car.Rpm > most) {
        most = done.car.Rpm;
        best = done;
      }
    }
    return away;
  };
  std::vector<Geared> level{from};
  std::array<std::vector<Aimed>, 7> kept;
  finish(from);
  for (int length = 0; length < kAimLevels && !level.empty() && top - most > 0.01; ++length) {
    for (auto& list : kept) list.clear();
    for (const Geared& state : level)
      for (Click key : {Click::Down, Click::Up}) {
        Geared to = state;
        if (key == Click::Down && to.car.Gear == 0) continue;
        if (!Press(to.car, to.keys, key) || to.car.Rpm <= 0) continue;
        to.word.Push(key);
        const double away = finish(to);
        kept[static_cast<int>(to.car.Gear)].push_back({to, away});
      }
    level.clear();
    for (auto& list : kept) {
      std::sort(list.begin(), list.end(), [](const Aimed& a, const Aimed& b) {
        return a.away < b.away || (a.away == b.away && a.state.car.Rpm < b.state.car.Rpm);
      });
      std::size_t taken = 0;
      for (std::size_t i = 0; i < list.size() && taken < kAimed; ++i) {
        if (i > 0 && list[i].state.car.Rpm == list[i - 1].state.car.Rpm) continue;
        level.push_back(list[i].state);
        ++taken;
      }
    }
  }
  return best;
}

}  // namespace

void Pumps(const Race& race, std::vector<std::pair<Race, Decision>>& out, std::int64_t& made,
           bool aim) {
  out.clear();
  if (!race.start.Race_On) return;
  const double speed = race.car.Speed;
  // A gear up at r <= 8000 adds 10 Speed - 3000 and, past 8000, takes three
  // times the excess off 10 Speed + 5000.
  const double turn = speed >= 300 ? kShiftPeakRpm + kShiftCost - 10 * speed : kShiftPeakRpm;
  auto larger = [](const Geared& a, const Geared& b) { return a.car.Rpm > b.car.Rpm; };
  auto nearer_below = larger;
  auto nearer_above = [](const Geared& a, const Geared& b) { return a.car.Rpm < b.car.Rpm; };
  std::array<Shortlist, kTopGear + 1> shortlists;
  // Per gear, the most revolutions found, and the most at 9000 or less.
  std::array<std::optional<Geared>, 7> most, cool;
  auto offer = [&](const Geared& state) {
    const int gear = static_cast<int>(state.car.Gear);
    const double rpm = state.car.Rpm;
    if (rpm <= 0) return;
    if (!most[gear] || rpm > most[gear]->car.Rpm) most[gear] = state;
    if (rpm <= kHotRpm && (!cool[gear] || rpm > cool[gear]->car.Rpm)) cool[gear] = state;
    Offer(shortlists[gear].largest, state, larger);
    if (rpm <= turn)
      Offer(shortlists[gear].below, state, nearer_below);
    else
      Offer(shortlists[gear].above, state, nearer_above);
  };
  const Geared start{race.car, race.keys, Decision{}};
  std::vector<Geared> level{start};
  // Room for the throttle's clicks before the word.
  for (int length = 0; length < Decision::kCapacity - 2 && !level.empty(); ++length) {
    for (const Geared& from : level)
      for (Click key : {Click::Down, Click::Up}) {
        Geared to = from;
        if (key == Click::Down && to.car.Gear == 0) continue;
        if (!Press(to.car, to.keys, key)) continue;
        to.word.Push(key);
        offer(to);
      }
    // Only states still kept go on: the others were beaten meanwhile.
    level.clear();
    for (const Shortlist& gear : shortlists)
      for (const auto* list : {&gear.largest, &gear.below, &gear.above})
        for (const Geared& state : *list)
          if (state.word.length == length + 1) level.push_back(state);
  }
  // Sixth as near its most as the aim gets, then each gear down.
  const std::optional<Geared> aimed =
      aim ? Aim(start, speed, most[6] ? most[6]->car.Rpm : 0) : std::nullopt;
  if (aimed)
    for (Geared state = *aimed;;) {
      const int gear = static_cast<int>(state.car.Gear);
      if (!most[gear] || state.car.Rpm > most[gear]->car.Rpm) most[gear] = state;
      if (gear == 0 || !Press(state.car, state.keys, Click::Down)) break;
      state.word.Push(Click::Down);
    }
  for (int gear = 0; gear <= 6; ++gear)
    for (const std::optional<Geared>& state : {most[gear], cool[gear]}) {
      if (!state) continue;
      Race pumped = race;
      pumped.car = state->car;
      pumped.keys = state->keys;
      out.push_back({pumped, state->word});
    }
  made += static_cast<std::int64_t>(out.size());
}

// Gear words by breadth, then the throttle either way (it reads nothing a gear
// click writes, so its place in the word is free).
bool Moves(const Race& race, const WordRules& rules, std::vector<std::pair<Race, Decision>>& out,
           std::int64_t& made) {
  // Kept from call to call with its memory: a search makes millions.
  thread_local std::vector<std::pair<Race, Decision>> words;
  words.clear();
  words.push_back({race, Decision{}});
  bool complete = true;
  if (race.start.Race_On) {
    std::unordered_set<GearKey, GearKeyHash> seen;
    seen.insert(GearKeyOf(race));
    std::size_t begin = 0;
    for (int level = 0; begin < words.size(); ++level) {
      const std::size_t end = words.size();
      for (std::size_t i = begin; i < end && complete; ++i) {
        for (Click key : {Click::Down, Click::Up}) {
          Race next = words[i].first;
          // A gear down in neutral changes no number.
          if (key == Click::Down && next.car.Gear == 0) continue;
          if (!next.Press(key)) continue;
          if (!seen.insert(GearKeyOf(next)).second) continue;
          if (level == rules.max_length || seen.size() > rules.budget) {
            complete = false;
            break;
          }
          Decision decision = words[i].second;
          decision.Push(key);
          words.push_back({next, decision});
        }
      }
      if (!complete) {
        words.resize(end);
        break;
      }
      begin = end;
    }
    if (rules.pumps && rules.max_length > 0) {
      thread_local std::vector<std::pair<Race, Decision>> pumped;
      Pumps(race, pumped, made, rules.aim);
      for (const auto& move : pumped)
        if (seen.insert(GearKeyOf(move.first)).second) words.push_back(move);
    }
  }
  out.clear();
  for (const auto& [geared, word] : words) {
    out.push_back({geared, word});
    Race toggled = geared;
    if (!toggled.ToggleThrottle()) continue;
    Decision decision;
    decision.Push(Click::Throttle);
    for (int i = 0; i < word.length; ++i) decision.Push(word.At(i));
    out.push_back({toggled, decision});
    // From the untouched throttle two clicks close it, which is not the same.
    if (geared.car.Throttle != kThrottleUntouched || !toggled.ToggleThrottle()) continue;
    decision = Decision{};
    decision.Push(Click::Throttle);
    decision.Push(Click::Throttle);
    for (int i = 0; i < word.length; ++i) decision.Push(word.At(i));
    out.push_back({toggled, decision});
  }
  // The walk's cars, then a copy of each for the throttle either way.
  made += static_cast<std::int64_t>(out.size() + out.size() / 2);
  return complete;
}

}  // namespace Unit1::fastest
