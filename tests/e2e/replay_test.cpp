// racesim's pictures of a replay are what a player sees: the real window on
// the X server, showing the same moment of the same game, has the video's
// pixels; and racesim --watch plays a script in the window at real pace,
// whatever the pointer does, and closes at its end, while keys typed in the
// window move the replay to the video's frame and keep it open at the end,
// a strip below the handset telling where it is, whether it plays and how
// fast.

#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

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
  Child(std::vector<std::string> arguments, const fs::path& out, const fs::path& err = {}) {
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDOUT_FILENO);
      if (!err.empty()) dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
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
  // racesim's rows of the script, and its lossless video.
  std::string Rows(const fs::path& script) {
    const fs::path rows = dir_ / "plain.csv";
    EXPECT_EQ(
        std::system(
            (std::string(RACESIM_PATH) + " " + script.string() + " >" + rows.string()).c_str()),
        0);
    return Read(rows);
  }
  fs::path Film(const fs::path& script) {
    const fs::path video = dir_ / "race.mkv";
    EXPECT_EQ(std::system((std::string(RACESIM_PATH) + " --video " + video.string() + " " +
                           script.string() + " >/dev/null 2>&1")
                              .c_str()),
              0);
    return video;
  }
  // Pixels of the window's client area that differ from the frame, once
  // every pixel equals it or after the limit; -1 for an area of another size.
  int DifferentPixels(Window w, const std::vector<std::uint32_t>& frame) {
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
    return different;
  }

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
  const fs::path video = Film(script);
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
  EXPECT_EQ(DifferentPixels(w, frame), 0) << "refresh " << refresh;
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
  const std::string plain = Rows(script);
  Child watch({RACESIM_PATH, "--watch", script.string()}, dir_ / "watched.csv");
  const Window w = x.WaitForWindowStarting("racesim: ", 20s);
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
  EXPECT_TRUE(x.Name(w).ends_with(" s of 3.000 s, playing, 1x")) << x.Name(w);
  // Every key, the About button and the distance box, clicked while it plays.
  for (const Rect& r : {kKey[1], kKey[2], kKey[3], kKey[4], kKey[5], kKey[6], kAboutButton,
                        kDistanceBox, kKey[5], kKey[1]})
    x.Click(w, r);
  const std::optional<int> status = watch.WaitForExit(30s);
  const auto took = Clock::now() - started;
  ASSERT_TRUE(status.has_value()) << "the replay never ended";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_GE(took, 3000ms) << "faster than real time";
  EXPECT_EQ(Read(dir_ / "watched.csv"), plain);
  EXPECT_EQ(x.WaitForWindowStarting("racesim: ", 0s), 0u) << "the window is still there";
  EXPECT_EQ(x.WaitForWindow("About", 0s), 0u) << "the About window opened";
}

// ---- Studying: the window's keys --------------------------------------------

// The full race's first five seconds: from the start at 3 s the car moves,
// and every frame differs from the next.
constexpr const char* kRaceStart =
    "10 key 5\n500 key 2\n2100 key 3\n3400 key 3\n3500 key 6\n5000 end\n";
constexpr const char* kClosedEarly = "the window was closed before the script's end";

// The window's title once the keys have been typed in the playing window.
std::string Paused(const char* at) {
  return std::string("racesim: ") + at + " s of 5.000 s, paused, 1x";
}

// racesim --watch on the race's start, its window found once it takes keys.
class Studying : public Replay {
 protected:
  void SetUp() override {
    Replay::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    script_ = Write("script", kRaceStart);
    plain_ = Rows(script_);
  }

  // Frame n of the race's lossless video.
  std::vector<std::uint32_t> FilmFrame(std::int64_t n) {
    video_reading::Decoded decoded = video_reading::Decode(
        Film(script_), 60,
        [&](std::size_t frame) { return static_cast<std::int64_t>(frame) == n; });
    EXPECT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.frames.size(), 300u);
    return n < static_cast<std::int64_t>(decoded.frames.size()) ? decoded.frames[n]
                                                                : std::vector<std::uint32_t>{};
  }

  // The window, or 0 if it never appeared or took no keys.
  Window Open() {
    watch_.emplace(std::vector<std::string>{RACESIM_PATH, "--watch", script_.string()},
                   dir_ / "watched.csv", dir_ / "watched.err");
    const Window w = x.WaitForWindowStarting("racesim: ", 20s);
    EXPECT_NE(w, 0u) << "the window never appeared";
    // The window takes the keyboard as it shows, no click needed.
    if (w && Session::WaitUntil([&] { return x.HasFocus(w); })) return w;
    ADD_FAILURE() << "the window has not the keyboard";
    return 0;
  }

  // Closes the window as a window manager does; racesim ends as it should,
  // having said whether that was before the window showed the end.
  void CloseAndCheck(Window w, bool closed_early) {
    x.RequestClose(w);
    const std::optional<int> status = watch_->WaitForExit(10s);
    ASSERT_TRUE(status.has_value()) << "the window did not close";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_EQ(Read(dir_ / "watched.csv"), plain_);
    const std::string err = Read(dir_ / "watched.err");
    EXPECT_EQ(err.find(kClosedEarly) != std::string::npos, closed_early) << err;
  }

  fs::path script_;
  std::string plain_;
  std::optional<Child> watch_;
};

struct KeysCase {
  const char* name;
  std::vector<KeySym> keys;
  std::string title;
  std::int64_t frame;  // of the video, shown then
  bool closed_early;   // closed then, before the window ever showed the end
};

std::ostream& operator<<(std::ostream& out, const KeysCase& c) {
  return out << c.name;
}

class WatchKeys : public Studying, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(WatchKeys, MoveTheReplayToTheVideosFrame) {
  const KeysCase& c = GetParam();
  const std::vector<std::uint32_t> frame = FilmFrame(c.frame);
  const Window w = Open();
  ASSERT_NE(w, 0u);
  for (const KeySym key : c.keys) x.Type(key);
  EXPECT_TRUE(Session::WaitUntil([&] { return x.Name(w) == c.title; }, 3000ms)) << x.Name(w);
  EXPECT_EQ(DifferentPixels(w, frame), 0) << "frame " << c.frame;
  // The whole script's rows, as soon as the window opened.
  EXPECT_EQ(Read(dir_ / "watched.csv"), plain_);
  CloseAndCheck(w, c.closed_early);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WatchKeys,
    ::testing::Values(
        // Paused anywhere, then from the start four seconds and three frames
        // on (4000, 4017, 4033, 4050 ms).
        KeysCase{"SecondsAndFramesOn",
                 {XK_space, XK_Home, XK_Right, XK_Right, XK_Right, XK_Right, XK_period, XK_period,
                  XK_period},
                 Paused("4.050"),
                 243,
                 true},
        // From the last frame, 4983 ms, one back.
        KeysCase{"FrameBack", {XK_space, XK_End, XK_comma}, Paused("4.967"), 298, false},
        KeysCase{"SecondBack", {XK_space, XK_End, XK_Left}, Paused("4.000"), 240, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Studying, SpeedShowsInTheTitleAndAfterAKeyTheWindowStaysOpenAtTheEnd) {
  const std::vector<std::uint32_t> last = FilmFrame(299);
  const Window w = Open();
  ASSERT_NE(w, 0u);
  auto speed_shown = [&](const std::string& speed) {
    return Session::WaitUntil([&] { return x.Name(w).ends_with(", playing, " + speed); }, 3000ms);
  };
  x.Type(XK_Up);
  EXPECT_TRUE(speed_shown("2x")) << x.Name(w);
  x.Type(XK_Down);
  x.Type(XK_Down);
  EXPECT_TRUE(speed_shown("1/2x")) << x.Name(w);
  x.Type(XK_minus);
  x.Type(XK_minus);
  EXPECT_TRUE(speed_shown("1/4x")) << x.Name(w);
  for (int faster = 0; faster < 5; ++faster) x.Type(XK_plus, true);
  EXPECT_TRUE(speed_shown("4x")) << x.Name(w);

  // At four times the pace the rest of the five seconds plays in little more
  // than one; the window waits at the end.
  EXPECT_TRUE(Session::WaitUntil(
      [&] { return x.Name(w) == "racesim: 5.000 s of 5.000 s, paused, 4x"; }, 8000ms))
      << x.Name(w);
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(watch_->WaitForExit(0s).has_value()) << "it ended at the script's end";
  EXPECT_EQ(DifferentPixels(w, last), 0);
  CloseAndCheck(w, false);
}

// ---- The strip below the handset --------------------------------------------

TEST_F(Studying, TheStripBelowTheHandsetTellsTheState) {
  const Window w = Open();
  ASSERT_NE(w, 0u);
  // The handset's client area with the strip's rows below it, the whole
  // width, and as fixed as the handset's.
  const auto [width, height] = x.Size(w);
  EXPECT_EQ(width, kClientArea.w);
  ASSERT_GT(height, kClientArea.h) << "no strip below the handset";
  EXPECT_LT(height, kClientArea.h + 100);
  const std::optional<XSizeHints> hints = x.NormalHints(w);
  ASSERT_TRUE(hints.has_value());
  EXPECT_TRUE((hints->flags & PMinSize) && (hints->flags & PMaxSize));
  EXPECT_EQ(std::pair(hints->min_width, hints->min_height), std::pair(width, height));
  EXPECT_EQ(std::pair(hints->max_width, hints->max_height), std::pair(width, height));
  const Rect strip = {0, kClientArea.h, width, height - kClientArea.h};

  // The strip once the title tells the state and a tenth of a second has
  // changed nothing.
  auto shown = [&](const std::string& title) {
    EXPECT_TRUE(Session::WaitUntil([&] { return x.Name(w) == title; }, 3000ms)) << x.Name(w);
    Pixels now = x.Grab(w, strip), before;
    for (int tries = 0; tries < 20 && now != before; ++tries) {
      before = now;
      std::this_thread::sleep_for(100ms);
      now = x.Grab(w, strip);
    }
    return now;
  };
  x.Type(XK_space);
  x.Type(XK_Home);
  const Pixels start = shown(Paused("0.000"));
  x.Type(XK_Up);
  EXPECT_TRUE(shown("racesim: 0.000 s of 5.000 s, paused, 2x") != start) << "2x shows as 1x";
  x.Type(XK_Down);
  EXPECT_TRUE(shown(Paused("0.000")) == start) << "the same state shows otherwise";
  // Where the replay is comes first: every digit differs between these two,
  // and past the last of them only whether it plays and its speed.
  x.Type(XK_End);
  x.Type(XK_comma);
  const Pixels late = shown(Paused("4.967"));
  int past_position = 0;
  for (std::size_t i = 0; i < late.size(); ++i)
    if (late[i] != start[i]) past_position = std::max(past_position, int(i % strip.w) + 1);
  ASSERT_GT(past_position, 0) << "4.967 s shows as 0 s";
  auto past_position_of = [&](const Pixels& all) {
    Pixels rest;
    for (std::size_t i = 0; i < all.size(); ++i)
      if (int(i % strip.w) >= past_position) rest.push_back(all[i]);
    return rest;
  };
  x.Type(XK_Home);
  x.Type(XK_space);
  EXPECT_TRUE(Session::WaitUntil([&] { return x.Name(w).ends_with(", playing, 1x"); }, 3000ms))
      << x.Name(w);
  EXPECT_TRUE(Session::WaitUntil([&] {
    return past_position_of(x.Grab(w, strip)) != past_position_of(start);
  })) << "playing shows as paused";
  // Four seconds on from the start, and one back from the end.
  x.Type(XK_space);
  x.Type(XK_Home);
  for (int second = 0; second < 4; ++second) x.Type(XK_Right);
  const Pixels four = shown(Paused("4.000"));
  EXPECT_TRUE(four != start) << "4 s shows as 0 s";
  x.Type(XK_End);
  x.Type(XK_Left);
  EXPECT_TRUE(shown(Paused("4.000")) == four) << "the same state shows otherwise";
  CloseAndCheck(w, false);
}

}  // namespace
