// The extended arithmetic alone: each operation the race formulas use, on
// game-like values, with the x87's long double and with the software type
// in the same run. The counter soft_over_x87 is the ratio of their times.

#include <benchmark/benchmark.h>

#include <cfloat>
#include <chrono>
#include <random>
#include <vector>

#include "race/soft_extended.h"

namespace {

using Unit1::SoftExtended;

constexpr int kValues = 4096;

// Revolutions, speeds and distances as the race stores them.
const std::vector<double>& Values() {
  static const std::vector<double> values = [] {
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> any(1, 12000);
    std::vector<double> v(kValues);
    for (double& x : v) x = any(rng);
    return v;
  }();
  return values;
}

double Stored(long double x) {
  return static_cast<double>(x);
}
double Stored(SoftExtended x) {
  return x.ToDouble();
}

// One stored result per value, its formula chosen by Op.
template <typename Number, int Op>
double Pass(const std::vector<double>& v) {
  double sum = 0;
  for (int i = 0; i + 1 < kValues; ++i) {
    const Number a = v[i], b = v[i + 1];
    if constexpr (Op == 0) sum += Stored(a + b);
    if constexpr (Op == 1) sum += Stored(a * b);
    if constexpr (Op == 2) sum += Stored(a / b);
    // The distance step: speed to metres per tick, added to the distance.
    if constexpr (Op == 3) sum += Stored(a / 60 * 1000 / 60 * b + a);
  }
  return sum;
}

template <typename Number, int Op>
double Seconds(const std::vector<double>& v) {
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(Pass<Number, Op>(v));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <int Op>
void SoftAgainstX87(benchmark::State& run) {
  const auto& v = Values();
  double hard = 0, soft = 0;
  for (auto _ : run) {
#if LDBL_MANT_DIG == 64
    hard += Seconds<long double, Op>(v);
#endif
    soft += Seconds<SoftExtended, Op>(v);
  }
  const double per_op = 1e9 / (static_cast<double>(run.iterations()) * (kValues - 1));
  run.counters["soft_ns"] = soft * per_op;
  if (hard > 0) {
    run.counters["x87_ns"] = hard * per_op;
    run.counters["soft_over_x87"] = soft / hard;
  }
}
BENCHMARK_TEMPLATE(SoftAgainstX87, 0)->Name("Sum");
BENCHMARK_TEMPLATE(SoftAgainstX87, 1)->Name("Product");
BENCHMARK_TEMPLATE(SoftAgainstX87, 2)->Name("Quotient");
BENCHMARK_TEMPLATE(SoftAgainstX87, 3)->Name("DistanceStep");

}  // namespace

BENCHMARK_MAIN();
