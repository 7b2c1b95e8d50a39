#pragma once
// The whole of the fastest race in one call: the best shift-up rule, the
// bound and its way, the search, the race along the way, and the script with
// its summary. The program parses its arguments into a request, checks the
// script against racesim's replay, and prints.

#include <cstdint>
#include <string>

#include "tools/fastest/brute.h"
#include "tools/fastest/car.h"
#include "tools/fastest/script.h"
#include "tools/fastest/search.h"

namespace Unit1::fastest {

struct Request {
  // The search's options. Its `seconds` are the time for the whole run, half
  // of it at most for the bound and its way; `max_ticks` and `top_speed` are
  // the run's to set, from the shift-up rule and the bound.
  Options search;
  // The window's double-click interval the script's clicks keep apart for;
  // 0 clicks every key at its centre.
  int double_click_ms = kDefaultDoubleClickMs;
  // The best shift-up rule's race alone, without the bound or a search.
  bool baseline_only = false;
};

struct Result {
  // Why there is no race, as one line; empty when there is one.
  std::string failure;
  Plan plan;
  std::int32_t race_ticks = 0;
  double race_time = 0;
  std::string clock;  // the race time on the handset's clock
  Baseline baseline;
  // No race takes fewer race ticks: 0 for the rule's race alone.
  std::int32_t bound = 0;
  // As the search left it, with its figures; its plan is the race's unless
  // the rule's race or the one along the bound's way is.
  Found search;
  bool followed = false;  // the race is the one along the bound's way
  // The phase the clock cut short, first ("the bound's way"), or empty: the
  // work of every phase is fixed, so only a cut run may differ by machine.
  std::string cut;
  // The --seconds the run would need to get through the phase cut short.
  double needs = 0;
  double seconds = 0;  // the whole run took, on the wall clock
  // Of those, the bound's, its way's and the race along the way's; the
  // search's are its own.
  double bound_seconds = 0, way_seconds = 0, follow_seconds = 0;
  // What the race is and how it drives, as the script's comments.
  std::string summary;
  std::string script;
};

// Keeps to the time the request gives, past it only by the step under way
// when it runs out (a tick of the bound, a car's clicks in the search) and by
// the script.
Result FastestRace(const Request& request);

}  // namespace Unit1::fastest
