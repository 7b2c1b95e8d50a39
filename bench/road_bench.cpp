// What one repaint of the road costs, beside the cheapest possible frame: a
// single fill of the whole canvas. Compare the two times of one run.

#include <benchmark/benchmark.h>

#include "game/tick.h"
#include "road/scene.h"
#include "tools/headless.h"

namespace {

using namespace Unit1;

void BaselineFillWholeCanvas(benchmark::State& run) {
  RoadCanvas target;
  target.SetBrushColor(kGrey);
  for (auto _ : run) {
    target.FillRect(0, 0, 206, 503);
    benchmark::DoNotOptimize(target.Bits());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BaselineFillWholeCanvas);

void RedrawRoad(benchmark::State& run) {
  ResetProgram();
  HeadlessWindow form;
  FormCreate(form);
  for (auto _ : run) {
    Redraw_Road(form, scene.Start_Line);
    benchmark::DoNotOptimize(canvas.Bits());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(RedrawRoad);

void FloodFillGrass(benchmark::State& run) {
  ResetProgram();
  HeadlessWindow form;
  FormCreate(form);
  canvas.SetBrushColor(kGreen);
  for (auto _ : run) {
    canvas.SetBrushColor(canvas.BrushColor() == kGreen ? kGrey : kGreen);
    canvas.FloodFill(1, 70, kBlack);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(FloodFillGrass);

}  // namespace

BENCHMARK_MAIN();
