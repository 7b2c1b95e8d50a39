// The fastest race's search: positions (car copies made) per second over a
// fixed number of beam passes, so runs compare by their rates, on one thread
// and on two.

#include <benchmark/benchmark.h>

#include "tools/fastest_race.h"

namespace {

namespace fastest = Unit1::fastest;

// Runs the search as often as the benchmark asks and reports its rate.
void Search(benchmark::State& run, const fastest::Options& options) {
  std::int64_t positions = 0;
  for (auto _ : run) {
    const fastest::Found found = fastest::FindFastest(options);
    benchmark::DoNotOptimize(found.race_ticks);
    positions += found.positions;
  }
  run.counters["positions"] =
      benchmark::Counter(static_cast<double>(positions), benchmark::Counter::kIsRate);
}

void BM_SearchEveryClick(benchmark::State& run) {
  fastest::Options options;
  options.target = 200;
  options.seconds = 3600;
  options.max_passes = 3;
  options.threads = static_cast<int>(run.range(0));
  Search(run, options);
}

BENCHMARK(BM_SearchEveryClick)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// One wide pass, as when the search re-plans the end of a race: layers of
// hundreds of thousands of states a tick.
void BM_SearchWide(benchmark::State& run) {
  fastest::Options options;
  options.target = 200;
  options.seconds = 3600;
  options.max_passes = 1;
  options.first_width = 1024;
  options.threads = 2;
  Search(run, options);
}

BENCHMARK(BM_SearchWide)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bound alone, at the full distance.
void BM_LowerBound(benchmark::State& run) {
  for (auto _ : run) benchmark::DoNotOptimize(fastest::LowerBoundTicks(2000));
}
BENCHMARK(BM_LowerBound)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
