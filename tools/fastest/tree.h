#pragma once
// The searches' trees of races, kept a layer per tick. A race after a tick
// keeps only the decision that reached it and the place of the race it came
// from in the layer before, so a plan is read back from the links alone.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tools/fastest/car.h"

namespace Unit1::fastest {

// How a race was reached: by `decision` from race `parent` of the layer
// before.
struct Link {
  std::int32_t parent = -1;
  Decision decision;
};

// A race in a layer, with the link that reached it.
struct Node : Link {
  Race race;
};

// The decisions that reach `last`, first to last, through the layers from
// `first` on: each layer holds the parent named by the link after it.
template <class Layers>
std::vector<Decision> DecisionsTo(const Link& last, const Layers& layers, std::size_t first = 0) {
  std::vector<Decision> path{last.decision};
  std::int32_t parent = last.parent;
  for (std::size_t l = layers.size(); l-- > first;) {
    const Link& link = layers[l][parent];
    path.push_back(link.decision);
    parent = link.parent;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace Unit1::fastest
