// A replay paused anywhere shows racesim's lossless video frame at that
// millisecond: the handset window handed the transport's frames, wherever
// the transport was moved and however it got there, has the film's pixels.

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/video/reading.h"
#include "tools/handset/replay.h"
#include "tools/replay/transport.h"
#include "tools/video/sampler.h"
#include "ui/application.h"
#include "ui/form1.h"

namespace {

namespace fs = std::filesystem;
using namespace Unit1;

std::vector<ScriptAction> Script(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file) << path;
  const ParsedScript parsed = ParseScript(file, true);
  EXPECT_FALSE(parsed.error) << path;
  return parsed.actions;
}

// Milliseconds to stop at: the first and the last, frame edges, then moves
// at random both ways, far and near.
std::vector<std::int64_t> Stops(std::int64_t end, int count) {
  std::vector<std::int64_t> stops = {0, end, end - 1, 16, 17, end / 2, 1};
  std::mt19937 random(7);
  while (static_cast<int>(stops.size()) < count) {
    const bool near = stops.size() % 2 == 0;
    const std::int64_t ms =
        near ? stops.back() + std::uniform_int_distribution<int>(-400, 400)(random)
             : std::uniform_int_distribution<std::int64_t>(0, end)(random);
    stops.push_back(std::clamp<std::int64_t>(ms, 0, end));
  }
  return stops;
}

struct FilmCase {
  const char* name;
  const char* script;
};
std::ostream& operator<<(std::ostream& out, const FilmCase& c) {
  return out << c.name;
}

class PausedReplay : public ::testing::TestWithParam<FilmCase> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("transport_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_P(PausedReplay, ShowsTheFilmsFrameAtEveryStop) {
  const std::vector<ScriptAction> actions = Script(GetParam().script);
  ReplayTransport transport(actions);
  const std::vector<std::int64_t> stops = Stops(transport.End(), 60);
  std::map<std::int64_t, std::size_t> wanted;  // frame, and the test's index of it
  for (const std::int64_t ms : stops)
    wanted.emplace(std::min(RefreshAt(ms), transport.Frames() - 1), wanted.size());

  const fs::path path = dir_ / "race.mkv";
  video::Writer writer;
  ASSERT_TRUE(writer.Open(path, kFormClientWidth, kFormClientHeight, kRefreshesPerSecond))
      << writer.error();
  std::ostringstream rows;
  ASSERT_EQ(RecordHandsetVideo(actions, dir_.string(), writer, path.string(), rows, {}), "");
  const video_reading::Decoded film = video_reading::Decode(
      path, kRefreshesPerSecond,
      [&](std::size_t frame) { return wanted.count(static_cast<std::int64_t>(frame)) != 0; });
  ASSERT_EQ(film.error, "");
  ASSERT_EQ(static_cast<std::int64_t>(film.frames.size()), transport.Frames());

  TForm1 form{TForm1::Replay{}};
  QImage picture(kFormClientWidth, kFormClientHeight, QImage::Format_RGB32);
  int compared = 0;
  for (const std::int64_t ms : stops) {
    transport.SeekTo(ms);
    // Handed only the frames a screen would be: those that changed.
    form.ShowFrame(transport.display(), transport.Road(), transport.Lit());
    form.render(&picture, QPoint(), QRegion(),
                QWidget::DrawWindowBackground | QWidget::DrawChildren);
    const std::vector<std::uint32_t>& frame =
        film.frames[static_cast<std::size_t>(transport.Frame())];
    ASSERT_FALSE(frame.empty());
    int different = 0;
    for (int y = 0; y < kFormClientHeight; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
      for (int x = 0; x < kFormClientWidth; ++x)
        different += frame[static_cast<std::size_t>(y * kFormClientWidth + x)] != row[x];
    }
    ASSERT_EQ(different, 0) << "at " << ms << " ms, frame " << transport.Frame();
    ++compared;
  }
  EXPECT_EQ(compared, static_cast<int>(stops.size()));
}

INSTANTIATE_TEST_SUITE_P(Films, PausedReplay,
                         // The start, every gear, a lane change, the finish line's flicker: the
                         // frames of a whole race, which the core's tests follow in every race.
                         ::testing::Values(FilmCase{"FastestRace",
                                                    DOCS_DIR "/fastest_race.script"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  kestrel::KeepFixedPixels();
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
