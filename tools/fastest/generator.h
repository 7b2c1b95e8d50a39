#pragma once
// The game's random generator is never seeded: every race draws from the one
// fixed sequence, so its state tells how many draws the race has used.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "race/race_car.h"

namespace Unit1::fastest {

// The generator's state after each number of draws, worked out as far as
// asked and kept.
class GeneratorStates {
 public:
  // The state after `draws` draws.
  std::uint32_t After(std::size_t draws) {
    while (states_.size() <= draws) {
      RaceCar generator;
      generator.Random_Seed = states_.back();
      generator.Random_Below(1);
      states_.push_back(generator.Random_Seed);
    }
    return states_[draws];
  }
  // The draws that leave the generator in `state`, if no more than `most`.
  std::optional<std::size_t> DrawsTo(std::uint32_t state, std::size_t most) {
    for (std::size_t draws = 0; draws <= most; ++draws)
      if (After(draws) == state) return draws;
    return std::nullopt;
  }

 private:
  std::vector<std::uint32_t> states_{0};
};

}  // namespace Unit1::fastest
