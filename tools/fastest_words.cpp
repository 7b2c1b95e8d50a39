#include "tools/fastest_words.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_set>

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

// Revolutions of -500 or less all end at 0 in the next run of the engine
// rules (no run adds more than 500), and no click brings them back above 0,
// so they are one and the same for the rest of the tick.
constexpr double kDeadRpm = -500;

GearKey GearKeyOf(const Car& car) {
  return {car.game.car.Gear, car.game.car.Rpm <= kDeadRpm ? kDeadRpm : car.game.car.Rpm,
          car.game.keys.available[0], car.game.keys.available[2]};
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
constexpr std::size_t kKept = 16;

struct Kept {
  std::vector<Geared> largest, below, above;
};

// Keeps the `kKept` best of `list` by `better`, without equal revolutions.
template <class Better>
void Offer(std::vector<Geared>& list, const Geared& state, Better better) {
  for (const Geared& other : list)
    if (other.car.Rpm == state.car.Rpm) return;
  if (list.size() == kKept && !better(state, list.back())) return;
  if (list.size() == kKept) list.pop_back();
  list.insert(std::upper_bound(list.begin(), list.end(), state, better), state);
}

}  // namespace

void Pumps(const Car& car, std::vector<std::pair<Car, Decision>>& out, std::int64_t& made) {
  out.clear();
  if (!car.game.start.Race_On) return;
  const double speed = car.game.car.Speed;
  // A gear up at r <= 8000 adds 10 Speed - 3000 and, past 8000, takes three
  // times the excess off 10 Speed + 5000.
  const double turn = speed >= 300 ? 11000 - 10 * speed : 8000;
  auto larger = [](const Geared& a, const Geared& b) { return a.car.Rpm > b.car.Rpm; };
  auto nearer_below = larger;
  auto nearer_above = [](const Geared& a, const Geared& b) { return a.car.Rpm < b.car.Rpm; };
  std::array<Kept, 7> kept;
  // Per gear, the most revolutions found, and the most at 9000 or less.
  std::array<std::optional<Geared>, 7> most, cool;
  auto offer = [&](const Geared& state) {
    const int gear = static_cast<int>(state.car.Gear);
    const double rpm = state.car.Rpm;
    if (rpm <= 0) return;
    if (!most[gear] || rpm > most[gear]->car.Rpm) most[gear] = state;
    if (rpm <= 9000 && (!cool[gear] || rpm > cool[gear]->car.Rpm)) cool[gear] = state;
    Offer(kept[gear].largest, state, larger);
    if (rpm <= turn)
      Offer(kept[gear].below, state, nearer_below);
    else
      Offer(kept[gear].above, state, nearer_above);
  };
  std::vector<Geared> level{{car.game.car, car.game.keys, Decision{}}};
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
    for (const Kept& gear : kept)
      for (const auto* list : {&gear.largest, &gear.below, &gear.above})
        for (const Geared& state : *list)
          if (state.word.length == length + 1) level.push_back(state);
  }
  for (int gear = 0; gear <= 6; ++gear)
    for (const std::optional<Geared>& state : {most[gear], cool[gear]}) {
      if (!state) continue;
      Car pumped = car;
      pumped.game.car = state->car;
      pumped.game.keys = state->keys;
      out.push_back({pumped, state->word});
    }
  made += static_cast<std::int64_t>(out.size());
}

// Gear words by breadth, then the throttle either way (it reads nothing a gear
// click writes, so its place in the word is free).
bool Moves(const Car& car, const WordRules& rules, std::vector<std::pair<Car, Decision>>& out,
           std::int64_t& made) {
  // Kept from call to call with its memory: a search makes millions.
  thread_local std::vector<std::pair<Car, Decision>> words;
  words.clear();
  words.push_back({car, Decision{}});
  bool complete = true;
  if (car.game.start.Race_On) {
    std::unordered_set<GearKey, GearKeyHash> seen;
    seen.insert(GearKeyOf(car));
    std::size_t begin = 0;
    for (int level = 0; begin < words.size(); ++level) {
      const std::size_t end = words.size();
      for (std::size_t i = begin; i < end && complete; ++i) {
        for (Click key : {Click::Down, Click::Up}) {
          Car next = words[i].first;
          // A gear down in neutral changes no number.
          if (key == Click::Down && next.game.car.Gear == 0) continue;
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
      thread_local std::vector<std::pair<Car, Decision>> pumped;
      Pumps(car, pumped, made);
      for (const auto& move : pumped)
        if (seen.insert(GearKeyOf(move.first)).second) words.push_back(move);
    }
  }
  out.clear();
  for (const auto& [geared, word] : words) {
    out.push_back({geared, word});
    Car toggled = geared;
    if (!toggled.ToggleThrottle()) continue;
    Decision decision;
    decision.Push(Click::Throttle);
    for (int i = 0; i < word.length; ++i) decision.Push(word.At(i));
    out.push_back({toggled, decision});
    // From the untouched throttle two clicks close it, which is not the same.
    if (geared.game.car.Throttle != kThrottleUntouched || !toggled.ToggleThrottle()) continue;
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
