// The fastest race's search: positions (car copies made) per second over a
// fixed number of beam passes, so runs compare by their rates, on one thread
// and on two.

#include <benchmark/benchmark.h>

#include "tools/fastest/race.h"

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

// The bound's way at the full distance, kept to the races within the bound,
// against the bound above.
void BM_Sketch(benchmark::State& run) {
  static const fastest::Relaxed relaxed = fastest::Relax(2000);
  for (auto _ : run)
    benchmark::DoNotOptimize(
        fastest::SketchRace(2000, relaxed.Bound(), relaxed.top_speed).furthest);
}
BENCHMARK(BM_Sketch)->Unit(benchmark::kMillisecond);

// The pumps from neutral at 500 rpm over the speeds of the boosts, without
// the aim (0) and with it (1).
void BM_Pumps(benchmark::State& run) {
  std::vector<fastest::Race> cars;
  for (double speed = 380; speed < 500; speed += 7.3) {
    fastest::Race race = fastest::Race::Started();
    race.start.Race_On = true;
    race.start.Counting = false;
    race.car.Speed = speed;
    race.car.Rpm = 500;
    race.car.Throttle = Unit1::kThrottleOpen;
    race.keys.available[0] = false;
    race.keys.available[2] = true;
    cars.push_back(race);
  }
  std::vector<std::pair<fastest::Race, fastest::Decision>> out;
  std::int64_t made = 0;
  for (auto _ : run)
    for (const fastest::Race& race : cars) fastest::Pumps(race, out, made, run.range(0) == 1);
  run.counters["cars"] = benchmark::Counter(static_cast<double>(run.iterations() * cars.size()),
                                            benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Pumps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
