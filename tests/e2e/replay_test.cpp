// racesim's pictures of a replay are what a player sees: the real window on
// the X server, showing the same moment of the same game, has the video's
// pixels; and racesim --watch plays a script in the window at real pace,
// whatever the pointer does, and closes at its end.

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tools/video/reading.h"
// After GoogleTest and FFmpeg: the X headers define macros that clash.
#include "tests/e2e/x_session.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

constexpr Rect kClientArea = {0, 0, Unit1::kForm1Window.client_width,
                              Unit1::kForm1Window.client_height};

// A program of the test's own, its standard output to a file.
class Child {
 public:
  Child(std::vector<std::string> arguments, const fs::path& out) {
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDOUT_FILENO);
      std::vector<char*> argv;
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit status once it has ended, or nothing within the limit.
  std::optional<int> WaitForExit(std::chrono::seconds limit) {
    return WaitForChild(pid_, exited_, limit);
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (the test command starts one)";
    ASSERT_TRUE(x.Connected()) << "cannot open the display";
    ASSERT_TRUE(x.HasXTest());
    dir_ = fs::temp_directory_path() / ("replay_e2e_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  }
  std::string Read(const fs::path& path) { return command_test::ReadFile(path); }

  Session x;
  fs::path dir_;
};

// ---- The video is the screen ------------------------------------------------

// The road's yellow across the road below the dashboard: the finish line.
bool ShowsTheFinishLine(const std::vector<std::uint32_t>& frame) {
  for (int y = 180; y < 240; ++y) {
    int run = 0;
    for (int x = 40; x < 168; ++x) {
      run = (frame[y * 206 + x] & 0xFFFFFF) == 0xFFFF00 ? run + 1 : 0;
      if (run >= 16) return true;
    }
  }
  return false;
}

struct ScreenCase {
  const char* name;
  std::string script;  // text, or a path when it starts with '/'
  // The refresh to show, or -1 for the first with the finish line.
  std::int64_t refresh;
};

std::ostream& operator<<(std::ostream& out, const ScreenCase& c) {
  return out << c.name;
}

class ReplayScreen : public Replay, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ReplayScreen, ShowsTheVideosFrame) {
  const ScreenCase& c = GetParam();
  const fs::path script = c.script[0] == '/' ? fs::path(c.script) : Write("script", c.script);
  const fs::path video = dir_ / "race.mkv";
  ASSERT_EQ(std::system((std::string(RACESIM_PATH) + " --video " + video.string() + " " +
                         script.string() + " >/dev/null 2>&1")
                            .c_str()),
            0);
  // The frames of the last seconds only: a whole race does not fit in memory.
  const video_reading::Decoded decoded = video_reading::Decode(video, 60, [&](std::size_t frame) {
    return c.refresh < 0 ? frame > 1000 : static_cast<std::int64_t>(frame) == c.refresh;
  });
  ASSERT_EQ(decoded.error, "");
  std::int64_t refresh = c.refresh;
  for (std::size_t k = 0; refresh < 0 && k < decoded.frames.size(); ++k)
    if (!decoded.frames[k].empty() && ShowsTheFinishLine(decoded.frames[k])) refresh = k;
  ASSERT_GE(refresh, 0) << "no frame shows the finish line";
  ASSERT_LT(refresh, static_cast<std::int64_t>(decoded.frames.size()));
  const std::vector<std::uint32_t>& frame = decoded.frames[refresh];

  Child still({HANDSET_STILL_PATH, script.string(), std::to_string(refresh)}, dir_ / "still.out");
  const Window w = x.WaitForWindow("Kestrel's JavaGame", 20s);
  ASSERT_NE(w, 0u) << "the window never appeared";
  int different = -1;
  // Until the window has painted: then every pixel stays.
  Session::WaitUntil(
      [&] {
        const Pixels screen = x.Grab(w, kClientArea);
        if (screen.size() != frame.size()) return false;
        different = 0;
        for (std::size_t i = 0; i < frame.size(); ++i)
          different += (screen[i] & 0xFFFFFF) != (frame[i] & 0xFFFFFF);
        return different == 0;
      },
      5000ms);
  EXPECT_EQ(different, 0) << "refresh " << refresh;
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ReplayScreen,
    ::testing::Values(
        ScreenCase{"Countdown", "10 key 5\n1000 end\n", 50},
        // Key 6 at 3500 starts a slide: 17 ms later the car is turned.
        ScreenCase{"LaneSlide",
                   "10 key 5\n500 key 2\n2100 key 3\n3400 key 3\n3500 key 6\n4000 end\n", 211},
        ScreenCase{"FinishLine", DOCS_DIR "/fastest_race.script", -1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Watching ---------------------------------------------------------------

TEST_F(Replay, WatchPlaysAtRealPaceTakesNoClicksAndClosesAtTheEnd) {
  // Start, throttle, a gear and a lane; ends at 3 s.
  const fs::path script =
      Write("script", "10 key 5\n100 key 2\n2100 key 3\n2500 key 6\n3000 end\n");
  ASSERT_EQ(std::system((std::string(RACESIM_PATH) + " " + script.string() + " >" +
                         (dir_ / "plain.csv").string())
                            .c_str()),
            0);
  Child watch({RACESIM_PATH, "--watch", script.string()}, dir_ / "watched.csv");
  const Window w = x.WaitForWindow("Kestrel's JavaGame", 20s);
  ASSERT_NE(w, 0u) << "the window never appeared";
  // The replay's clock starts as the window shows; finding it takes up to
  // 50 ms more.
  const auto started = Clock::now() - 100ms;
  // Key 5 pressed: the window's own game, were it played, would light it,
  // if only until the replay's next event.
  std::this_thread::sleep_for(200ms);
  const Pixels key5 = x.Grab(w, kKey[5]);
  x.PressAt(w, kKey[5]);
  EXPECT_FALSE(x.WaitFor(w, kKey[5], key5, true, 300ms)) << "key 5 lit under the pointer";
  x.Button(1, false);
  // Every key, the About button and the distance box, clicked while it plays.
  for (const Rect& r : {kKey[1], kKey[2], kKey[3], kKey[4], kKey[5], kKey[6], kAboutButton,
                        kDistanceBox, kKey[5], kKey[1]})
    x.Click(w, r);
  const std::optional<int> status = watch.WaitForExit(30s);
  const auto took = Clock::now() - started;
  ASSERT_TRUE(status.has_value()) << "the replay never ended";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_GE(took, 3000ms) << "faster than real time";
  EXPECT_EQ(Read(dir_ / "watched.csv"), Read(dir_ / "plain.csv"));
  EXPECT_EQ(x.WaitForWindow("Kestrel's JavaGame", 0s), 0u) << "the window is still there";
  EXPECT_EQ(x.WaitForWindow("About", 0s), 0u) << "the About window opened";
}

}  // namespace
