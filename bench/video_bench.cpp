// Writing a race video: frames of the handset's size, one per 1/60 s of a
// race, for each format. x_real_time is seconds of video written per second
// of CPU time (the encoders run on one thread); kbit_s is the file's rate.
// The machine may be shared: read the medians of the repetitions.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/headless.h"
#include "tools/video/writer.h"

namespace {

using namespace Unit1;
namespace fs = std::filesystem;

constexpr int kWidth = 206, kHeight = 503, kFps = 60;
constexpr int kFrames = 300;  // five seconds
constexpr int kRoadLeft = 39, kRoadTop = 120;

// The road of a race under way, one picture per 1/60 s: start, throttle,
// shifting up a gear a second, a lane change halfway; the frames start with
// the throttle.
std::vector<RoadCanvas> RaceRoads() {
  HeadlessGame play;
  play.AdvanceTo(10);
  play.ClickKey(5);
  play.AdvanceTo(2100);
  play.ClickKey(2);
  std::vector<RoadCanvas> roads;
  for (int k = 0; k < kFrames; ++k) {
    const std::int64_t ms = 2100 + (k * 1000 + kFps / 2) / kFps;
    play.AdvanceTo(ms);
    if (k % kFps == 0) play.ClickKey(3);
    if (k == kFrames / 2) play.ClickKey(6);
    roads.push_back(play.RoadPicture());
  }
  return roads;
}

// A handset of flat colours with keys and a dashboard, the road on its screen.
std::vector<std::uint32_t> Handset() {
  std::vector<std::uint32_t> pixels(kWidth * kHeight, Rgb(40, 44, 52));
  auto fill = [&](int left, int top, int right, int bottom, Color color) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) pixels[y * kWidth + x] = color;
  };
  fill(kRoadLeft - 6, 40, kRoadLeft + 134, kRoadTop + 134, Rgb(150, 170, 140));
  fill(kRoadLeft, 50, kRoadLeft + 128, kRoadTop, Rgb(20, 30, 90));
  for (int key = 0; key < 6; ++key) {
    const int left = 30 + (key % 3) * 52, top = 300 + (key / 3) * 50;
    fill(left, top, left + 40, top + 36, Rgb(200, 200, 205));
    fill(left + 18, top + 10, left + 22, top + 26, kBlack);
  }
  return pixels;
}

void PutRoad(std::vector<std::uint32_t>& handset, const RoadCanvas& road) {
  for (int y = 0; y < RoadCanvas::kSize; ++y)
    std::copy(road.Bits() + y * RoadCanvas::kSize, road.Bits() + (y + 1) * RoadCanvas::kSize,
              handset.begin() + (kRoadTop + y) * kWidth + kRoadLeft);
}

void WriteRaceVideo(benchmark::State& run, const char* extension) {
  static const std::vector<RoadCanvas> roads = RaceRoads();
  std::vector<std::uint32_t> handset = Handset();
  const fs::path path =
      fs::temp_directory_path() / ("video_bench_" + std::to_string(getpid()) + extension);
  std::uintmax_t bytes = 0;
  for (auto _ : run) {
    video::Writer writer;
    if (!writer.Open(path, kWidth, kHeight, kFps)) {
      run.SkipWithError(writer.error().c_str());
      break;
    }
    bool written = true;
    for (const RoadCanvas& road : roads) {
      PutRoad(handset, road);
      written = written && writer.AddFrame(handset.data(), kWidth * 4);
    }
    if (!written || !writer.Finish()) {
      run.SkipWithError(writer.error().c_str());
      break;
    }
    bytes = fs::file_size(path);
  }
  fs::remove(path);
  const double seconds = static_cast<double>(kFrames) / kFps;
  run.counters["x_real_time"] = benchmark::Counter(seconds * static_cast<double>(run.iterations()),
                                                   benchmark::Counter::kIsRate);
  run.counters["kbit_s"] = static_cast<double>(bytes) * 8 / seconds / 1000;
}

BENCHMARK_CAPTURE(WriteRaceVideo, mp4, ".mp4")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(WriteRaceVideo, webm, ".webm")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(WriteRaceVideo, mkv, ".mkv")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
