#pragma once
// A race along the relaxation's way: a small beam of real cars that keeps,
// tick by tick, only the cars in the way's state (draws used, gear, engine
// turning in neutral), those that would coast furthest by the way's end
// first. The relaxation's furthest state is nearly one car's, and where the
// beam of the search spreads over every place in the random sequence, this
// one knows at which places the boosts pay.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tools/fastest/bound.h"
#include "tools/fastest/car.h"

namespace Unit1::fastest {

// A race along `way` that covers `target` in fewer than `limit` race ticks,
// with the first ticks of `race` up to the last before any draw and words of
// `word_length` gear clicks walked breadth first between ticks (the pumps
// aimed on top, unless it is 0); nothing if no car in `width` kept per tick
// gets there, or if `stop`, asked before each car's clicks, ends the work.
// The same on any number of `threads`.
std::optional<Plan> Follow(const Plan& fast, const std::vector<Waypoint>& way, double target,
                           std::int32_t limit, int word_length, std::size_t width,
                           const std::function<bool()>& stop = {}, int threads = UsableCores());

}  // namespace Unit1::fastest
