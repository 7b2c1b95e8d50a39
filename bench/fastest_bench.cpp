// The fastest race's search: positions (car copies made) per second over a
// fixed number of beam passes, so runs compare by their rates, on one thread
// and on two; and the whole proof and the relaxation alone on 1, 2, 4 and 8
// threads in one run, with their speed-ups over one.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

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

// Seconds `work` takes on 1, 2, 4 and 8 threads, and the speed-up of each
// over one, as counters: one run compares them on one machine's load. `work`
// may name phases of its own, seconds each, timed and sped up alike.
template <class Work>
void OnEveryCount(benchmark::State& run, Work&& work) {
  for (auto _ : run) {
    std::map<std::string, double> one;
    for (int threads : {1, 2, 4, 8}) {
      std::map<std::string, double> phases;
      const auto began = std::chrono::steady_clock::now();
      work(threads, phases);
      phases[""] = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      if (threads == 1) one = phases;
      const std::string name = std::to_string(threads);
      for (const auto& [phase, seconds] : phases) {
        const std::string prefix = phase.empty() ? "" : phase + "_";
        run.counters[prefix + "s_" + name] = seconds;
        run.counters[prefix + "speedup_" + name] = one[phase] / seconds;
      }
    }
  }
}

// The default run to its proof: the bound, its way, the search's passes and
// re-planning, and the race along the way, as `fastest` does it, with the
// time of each.
void BM_Proof(benchmark::State& run) {
  OnEveryCount(run, [&run](int threads, std::map<std::string, double>& phases) {
    fastest::Request request;
    request.search.seconds = 3600;
    request.search.budget = 60'000'000;
    request.search.end_budget = 40'000'000;
    request.search.threads = threads;
    const fastest::Result result = fastest::FastestRace(request);
    if (result.race_ticks != result.bound) run.SkipWithError("no proof");
    phases["bound"] = result.bound_seconds;
    phases["way"] = result.way_seconds;
    phases["passes"] = result.search.passes_seconds;
    phases["end"] = result.search.end_seconds;
    phases["follow"] = result.follow_seconds;
  });
}
BENCHMARK(BM_Proof)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The relaxation alone, at the full distance.
void BM_Relaxation(benchmark::State& run) {
  OnEveryCount(run, [](int threads, std::map<std::string, double>&) {
    benchmark::DoNotOptimize(fastest::Relax(2000, {}, threads).top_speed);
  });
}
BENCHMARK(BM_Relaxation)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
