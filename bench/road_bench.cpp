// What one repaint of the road costs, beside the cheapest possible frame: a
// single fill of the whole canvas. Compare the two times of one run.

#include <benchmark/benchmark.h>

#include "game/game.h"
#include "game/headless.h"
#include "road/scene.h"

namespace {

using namespace Unit1;

void BaselineFillWholeCanvas(benchmark::State& run) {
  RoadCanvas target;
  target.SetBrushColor(kGrey);
  for (auto _ : run) {
    target.FillRect(0, 0, kFormClientWidth, kFormClientHeight);
    benchmark::DoNotOptimize(target.Bits());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BaselineFillWholeCanvas);

// The first frame of a game, painted as a window shows it.
RoadFrame FirstFrame() {
  Game game;
  game.FormCreate();
  return game.display.road;
}

void RedrawRoad(benchmark::State& run) {
  const RoadFrame frame = FirstFrame();
  RoadCanvas canvas;
  for (auto _ : run) {
    PaintRoad(frame, canvas);
    benchmark::DoNotOptimize(canvas.Bits());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(RedrawRoad);

void FloodFillGrass(benchmark::State& run) {
  RoadCanvas canvas;
  PaintRoad(FirstFrame(), canvas);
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
