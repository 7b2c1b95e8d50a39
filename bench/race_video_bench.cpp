// racesim --video on the fastest race: the replay, the handset window's
// drawing of every refresh and the encoding, per format. x_real_time is
// seconds of race video written per second of CPU time, on one core; the
// window's drawing alone, without a file, shows what the encoders add.
// The machine may be shared: read the medians of the repetitions.

#include <QApplication>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/handset/replay.h"
#include "tools/handset/screen.h"
#include "tools/video/sampler.h"
#include "ui/application.h"

namespace {

using namespace Unit1;
namespace fs = std::filesystem;

const std::vector<ScriptAction>& FastestRace() {
  static const std::vector<ScriptAction> actions = [] {
    std::ifstream file(DOCS_DIR "/fastest_race.script");
    return ParseScript(file, false).actions;
  }();
  return actions;
}

double RaceSeconds() {
  return static_cast<double>(FrameCount(FastestRace().back().ms)) / kRefreshesPerSecond;
}

void Report(benchmark::State& run, std::uintmax_t bytes) {
  run.counters["x_real_time"] = benchmark::Counter(
      RaceSeconds() * static_cast<double>(run.iterations()), benchmark::Counter::kIsRate);
  if (bytes) run.counters["kbit_s"] = static_cast<double>(bytes) * 8 / RaceSeconds() / 1000;
}

void WriteFastestRace(benchmark::State& run, const char* extension) {
  const fs::path path =
      fs::temp_directory_path() / ("race_video_bench_" + std::to_string(getpid()) + extension);
  std::uintmax_t bytes = 0;
  for (auto _ : run) {
    video::Writer writer;
    if (!writer.Open(path, kFormClientWidth, kFormClientHeight, kRefreshesPerSecond)) {
      run.SkipWithError(writer.error().c_str());
      break;
    }
    std::ostringstream rows;
    if (const std::string failure = RecordHandsetVideo(FastestRace(), "", writer, path, rows, {});
        !failure.empty()) {
      run.SkipWithError(failure.c_str());
      break;
    }
    bytes = fs::file_size(path);
  }
  fs::remove(path);
  Report(run, bytes);
}

// Every refresh drawn into a picture, as for a video, and nothing written.
class DrawOnly : public Sampler {
 public:
  explicit DrawOnly(Screen& screen) : screen_(screen) {}
  void Start(HeadlessGame& play) override { screen_.Start(play); }
  std::int64_t Moment(std::int64_t n) const override { return RefreshMoment(n); }
  std::string Look(HeadlessGame&, std::int64_t) override {
    screen_.Refresh();
    benchmark::DoNotOptimize(screen_.Shot().pixels[0]);
    return "";
  }

 private:
  Screen& screen_;
};

void DrawFastestRace(benchmark::State& run) {
  for (auto _ : run) {
    TForm1 form{TForm1::Replay{}};
    HandsetScreen screen(form);
    DrawOnly sampler(screen);
    std::ostringstream rows;
    RunScript(FastestRace(), "", rows, {}, &sampler);
  }
  Report(run, 0);
}

#define FORMAT(name, extension)                        \
  BENCHMARK_CAPTURE(WriteFastestRace, name, extension) \
      ->Unit(benchmark::kMillisecond)                  \
      ->MeasureProcessCPUTime()                        \
      ->Repetitions(3)                                 \
      ->ReportAggregatesOnly(true)

FORMAT(mp4, ".mp4");
FORMAT(webm, ".webm");
FORMAT(mkv, ".mkv");
FORMAT(png, ".png");
BENCHMARK(DrawFastestRace)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  kestrel::KeepFixedPixels();
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
