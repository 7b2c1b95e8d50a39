// The event fuzzer as a long seeded run. Usage:
//   event_fuzz [--events N] [--seed S]
// Prints a summary line and exits non-zero on the first broken rule.

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/keypad/event_driver.h"

// Plays seeded random episodes until the requested number of events has run or a rule breaks, then
// turns the result into an exit code: 0 for a pass, 1 for a broken rule, 2 for an unknown flag.
// One generator feeds all episodes in turn, so the same seed and event count replay the same run.
int main(int argc, char** argv) {
  long events = 1'000'000;
  std::uint64_t seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--events")
      events = std::atol(argv[i + 1]);
    else if (flag == "--seed")
      seed = std::strtoull(argv[i + 1], nullptr, 10);
    else {
      std::fprintf(stderr, "usage: event_fuzz [--events N] [--seed S]\n");
      return 2;
    }
  }
  std::mt19937 random(static_cast<std::uint32_t>(seed));
  event_fuzz::Fuzzer fuzzer([&] { return static_cast<std::uint32_t>(random()); });
  constexpr long kPerEpisode = 4000;
  long episodes = 0;
  bool ok = true;
  while (ok && fuzzer.EventsRun() < events) {
    // The last episode is cut to what remains: 10000 events run as 4000, 4000 and 2000. The
    // failing event is counted too.
    ok = fuzzer.Episode(std::min(kPerEpisode, events - fuzzer.EventsRun()));
    ++episodes;
  }
  std::printf(
      "event_fuzz: seed %llu, %ld episodes, %ld events, %ld repaints (%ld with the road "
      "beyond its lanes), %ld finishes, %ld blown engines\n",
      static_cast<unsigned long long>(seed), episodes, fuzzer.EventsRun(), fuzzer.Repaints(),
      fuzzer.OffRoadRepaints(), fuzzer.Finishes(), fuzzer.Blown());
  if (!ok) {
    std::printf("event_fuzz: FAILED after event %ld: %s\n", fuzzer.EventsRun(),
                fuzzer.Failure().c_str());
    return 1;
  }
  std::printf("1 passed, 0 failed\n");
  return 0;
}
