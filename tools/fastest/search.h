#pragma once
// The search for the fastest race: beam passes of growing width over the
// states after each tick, until a pass keeps every state or the budget of
// positions is spent. A state in neutral at 0 rpm with the throttle shut
// keeps its speed to the finish, so each such state is a whole race at once:
// the best of them bounds the passes, which end as soon as no state kept can
// beat it even at the top speed.
//
// Then, with a budget of its own, the search re-plans the best race's end:
// a much wider pass from the race's state after one of its boosts, the last
// but one first, then one boost further back each time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/fastest/car.h"
#include "tools/fastest/thread_pool.h"

namespace Unit1::fastest {

struct Options {
  double target = kRaceMetres;
  // Copies of races made, at most, over the passes after the first: the budget
  // that decides the race found (0: none).
  std::int64_t budget = 0;
  // Wall-clock time, at most, for every pass the first included: only a
  // safety net, as a run cut short by it depends on the machine's speed.
  double seconds = 110;
  // Passes at most, 0 for no limit: a limit that does not hang on the
  // machine's speed, for tests.
  int max_passes = 0;
  // The same race on any number; by default every core the process may use.
  int threads = UsableCores();
  int word_length = 10;  // gear clicks between two ticks, at most
  int first_width = 8;   // states kept per tick in the first pass
  // A race of this many race ticks or more is of no use (a race that fast is
  // known already): passes stop short of it, so every pass ends. 0: no limit.
  std::int32_t max_ticks = 0;
  // No race is ever faster than this, in km/h (0: not known). States that
  // could not finish before the best race so far even at this speed go.
  double top_speed = 0;
  // Called now and then with the positions explored, the best ticks so far
  // (0 for none) and the seconds left.
  std::function<void(std::int64_t, std::int32_t, double)> progress;
  // Copies of races made, at most, after the passes from the start, re-planning
  // the end of the best race found (0: none); only with a budget.
  std::int64_t end_budget = 0;
};

struct Found {
  bool finished = false;
  Plan plan;
  std::int32_t race_ticks = 0;
  double race_time = 0;
  std::int64_t positions = 0;  // car copies made
  int passes = 0;
  int width = 0;  // of the last complete pass
  // The last pass dropped no state, so no plan within the word length is
  // faster.
  bool exhaustive = false;
  // The time ran out before the budget: another machine may find another
  // race.
  bool timed_out = false;
  // Some walk of gear words stopped at the word length with new states left:
  // longer words reach states the search has not seen.
  bool words_cut = false;
  // Passes that re-planned the end of the best race, the last perhaps cut
  // short by the budget, and how many states each kept per tick.
  int end_passes = 0;
  int end_width = 0;
  // The time ran out while re-planning the end, not in the passes before.
  bool end_cut = false;
  // Wall-clock seconds of the passes from the start and of the re-planning.
  double passes_seconds = 0, end_seconds = 0;
};

// Whether the rest of the race is the same for both cars but for where they
// are on the road: of two such states after a tick the search keeps only the
// one further down the road.
bool SameFuture(const Race& a, const Race& b);

// The states a pass keeps of one tick's `cars` when it may keep only
// `width`: their places in `cars`, in no particular order.
std::vector<std::size_t> Choose(const std::vector<Race>& cars, std::size_t width, double target);

// Every pass ends with the time; the first runs to its end whatever the
// budget, later ones only within it.
Found FindFastest(const Options& options);

}  // namespace Unit1::fastest
