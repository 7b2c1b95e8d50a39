// A replay looked at moment by moment, and a screen's refreshes written as a
// video: when each look happens, what it sees, and which frames the file
// holds.

#include "tools/video/sampler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/video/reading.h"
#include "tools/replay/script.h"

namespace {

namespace fs = std::filesystem;
using namespace Unit1;

ParsedScript Parse(const std::string& text) {
  std::istringstream in(text);
  return ParseScript(in, true);
}

// The rows of the script; its snapshots go to a folder thrown away.
std::string Csv(const std::string& script, Sampler* sampler) {
  std::ostringstream out;
  const fs::path snaps =
      fs::temp_directory_path() / ("race_video_snaps_" + std::to_string(getpid()));
  fs::create_directories(snaps);
  const std::string failure = RunScript(Parse(script).actions, snaps, out, {}, sampler);
  fs::remove_all(snaps);
  EXPECT_EQ(failure, "");
  return out.str();
}

// ---- When a refresh falls ----------------------------------------------------

TEST(RefreshMoment, IsTheNearestMillisecondToEverySixtiethOfASecond) {
  for (std::int64_t n : {0, 1, 2, 3, 59, 60, 61, 1000, 123457}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(RefreshMoment(n), std::llround(static_cast<double>(n) * 1000 / 60));
  }
  EXPECT_EQ(RefreshMoment(1), 17);
  EXPECT_EQ(RefreshMoment(2), 33);
  EXPECT_EQ(RefreshMoment(3), 50);
}

TEST(FrameCount, CountsTheRefreshesBeforeTheEndAndAtLeastOne) {
  const std::map<std::int64_t, std::int64_t> cases = {
      {0, 1}, {1, 1}, {17, 1}, {18, 2}, {50, 3}, {51, 4}, {1000, 60}, {1001, 61}, {20460, 1228}};
  for (const auto& [end, frames] : cases) EXPECT_EQ(FrameCount(end), frames) << end;
  // Against the definition, and with no overflow however long the script.
  for (std::int64_t end = 1; end < 3000; ++end) {
    std::int64_t refreshes = 0;
    while (RefreshMoment(refreshes) < end) ++refreshes;
    ASSERT_EQ(FrameCount(end), refreshes) << end;
  }
  EXPECT_EQ(FrameCount(std::int64_t{1} << 60),
            (std::int64_t{1} << 60) / 1000 * 60 + FrameCount((std::int64_t{1} << 60) % 1000));
}

// ---- A replay looked at ------------------------------------------------------

// What a look saw: its moment, the clock, and the game's state.
struct Seen {
  std::int64_t n, moment, now;
  std::string countdown_text;
  bool key1_available;
};

class Recording : public Sampler {
 public:
  explicit Recording(std::int64_t period, std::int64_t fail_at = -1)
      : period_(period), fail_at_(fail_at) {}
  void Start(HeadlessGame& play) override { started_at = play.Now(); }
  std::int64_t Moment(std::int64_t n) const override { return n * period_; }
  std::string Look(HeadlessGame& play, std::int64_t n) override {
    seen.push_back({n, Moment(n), play.Now(), play.display().Label6.Str(), play.display().keys[1]});
    return n == fail_at_ ? "cannot keep up" : "";
  }
  std::int64_t started_at = -1;
  std::vector<Seen> seen;

 private:
  std::int64_t period_, fail_at_;
};

TEST(Sampler, LooksAtEveryMomentBeforeTheEndInOrder) {
  Recording looks(20);
  Csv("10 key 5\n100 end\n", &looks);
  EXPECT_EQ(looks.started_at, 0);
  ASSERT_EQ(looks.seen.size(), 5u);
  for (std::size_t i = 0; i < looks.seen.size(); ++i) {
    EXPECT_EQ(looks.seen[i].n, static_cast<std::int64_t>(i));
    EXPECT_EQ(looks.seen[i].now, looks.seen[i].moment);
  }
}

TEST(Sampler, SeesTheClicksAndTimersOfItsMillisecond) {
  // The tick of 2040 counts the countdown to 4 and makes key 1 available;
  // key 1 at 2110, between two ticks, shifts down in neutral, which makes
  // it unavailable at once.
  Recording looks(10);
  Csv("10 key 5\n2110 key 1\n2200 end\n", &looks);
  EXPECT_EQ(looks.seen[203].countdown_text, "3");  // 2030
  EXPECT_EQ(looks.seen[204].countdown_text, "4");  // 2040: the tick has run
  EXPECT_TRUE(looks.seen[210].key1_available);     // 2100
  EXPECT_FALSE(looks.seen[211].key1_available);    // 2110: the click has run
}

TEST(Sampler, ChangesNoRowOfTheRecordedRaces) {
  for (const char* name : {"at_rest", "blown_engine", "full_race", "gearbox_play"}) {
    SCOPED_TRACE(name);
    std::ifstream file(std::string(RECORDED_TRACES_DIR) + "/" + name + ".script");
    std::stringstream script;
    script << file.rdbuf();
    Recording looks(17);
    EXPECT_EQ(Csv(script.str(), &looks), Csv(script.str(), nullptr));
    EXPECT_GT(looks.seen.size(), 100u);
  }
}

TEST(Sampler, AFailedLookStopsTheRun) {
  Recording looks(20, 3);
  std::ostringstream out;
  EXPECT_EQ(RunScript(Parse("10 key 5\n1000 end\n").actions, "", out, {}, &looks),
            "cannot keep up");
  EXPECT_EQ(looks.seen.size(), 4u);
}

// ---- Refreshes into a video -------------------------------------------------

// A screen whose picture tells which refresh it shows and the game's clock:
// every pixel holds the refresh count in green and blue, the clock in red.
class CountingScreen : public Screen {
 public:
  static constexpr int kWidth = 8, kHeight = 6;
  int width() const override { return kWidth; }
  int height() const override { return kHeight; }
  void Start(HeadlessGame& play) override { play_ = &play; }
  void Refresh() override { ++refreshes_; }
  Picture Shot() override {
    const std::uint32_t colour =
        0xFF000000u | (play_->Now() / 20 & 0xFF) << 16 | (refreshes_ & 0xFFFF);
    pixels_.assign(kWidth * kHeight, colour);
    return {pixels_.data(), kWidth * 4};
  }

 private:
  HeadlessGame* play_ = nullptr;
  std::int64_t refreshes_ = 0;
  std::vector<std::uint32_t> pixels_;
};

struct VideoCase {
  const char* extension;
  const char* script;
  std::int64_t frames;
};

std::ostream& operator<<(std::ostream& out, const VideoCase& c) {
  return out << c.extension << " " << c.frames;
}

class SamplerVideo : public ::testing::TestWithParam<VideoCase> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("race_video_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_P(SamplerVideo, HoldsOneFrameForEachRefreshBeforeTheEnd) {
  const VideoCase& c = GetParam();
  const fs::path path = dir_ / (std::string("race") + c.extension);
  const ParsedScript script = Parse(c.script);
  CountingScreen screen;
  video::Writer writer;
  ASSERT_TRUE(writer.Open(path, screen.width(), screen.height(), kRefreshesPerSecond))
      << writer.error();
  ProgressLine progress(2, false);
  VideoSampler sampler(screen, writer, script.actions.back().ms, progress, "race");
  std::ostringstream out;
  ASSERT_EQ(RunScript(script.actions, "", out, {}, &sampler), "");
  ASSERT_EQ(sampler.Finish(), "");
  EXPECT_EQ(sampler.frames(), c.frames);
  EXPECT_EQ(FrameCount(script.actions.back().ms), c.frames);

  const video_reading::Decoded decoded = video_reading::Decode(path, kRefreshesPerSecond);
  ASSERT_EQ(decoded.error, "");
  ASSERT_EQ(static_cast<std::int64_t>(decoded.frames.size()), c.frames);
  for (std::int64_t k = 0; k < c.frames; ++k) {
    const std::uint32_t pixel = decoded.frames[k][0];
    EXPECT_EQ(pixel & 0xFFFF, static_cast<std::uint32_t>(k + 1)) << "frame " << k;
    EXPECT_EQ(pixel >> 16 & 0xFF, static_cast<std::uint32_t>(RefreshMoment(k) / 20 & 0xFF))
        << "frame " << k;
    EXPECT_EQ(decoded.frame_numbers[k], k);
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, SamplerVideo,
                         ::testing::Values(VideoCase{".mkv", "10 key 5\n1000 end\n", 60},
                                           VideoCase{".png", "10 key 5\n1000 end\n", 60},
                                           VideoCase{".mkv", "500 key 5\n517 end\n", 31},
                                           // Nothing before the end: the first picture.
                                           VideoCase{".mkv", "0 end\n", 1},
                                           VideoCase{".png", "0 end\n", 1}));

}  // namespace
