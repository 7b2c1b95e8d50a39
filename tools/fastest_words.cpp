#include "tools/fastest_words.h"

#include <cstdint>
#include <cstring>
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

}  // namespace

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
