// The real program on a Wayland desktop that also runs X programs, as most
// current desktops do: a headless weston with XWayland of the test's own.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/e2e/x_session.h"

namespace {

using namespace e2e;

// An environment for a child process: this one's, with some variables set
// and some removed.
class ChildEnvironment {
 public:
  ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& set,
                   std::vector<std::string> removed) {
    for (const auto& item : set) removed.push_back(item.first);
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      if (std::find(removed.begin(), removed.end(), text.substr(0, text.find('='))) ==
          removed.end())
        entries_.push_back(text);
    }
    for (const auto& [name, value] : set) entries_.push_back(name + "=" + value);
    for (std::string& entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
  }
  char* const* Get() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

// A headless weston compositor with XWayland in a private runtime directory,
// stopped with everything it started when the object goes.
class Weston {
 public:
  static constexpr char kSocket[] = "kestrel-test";

  ~Weston() {
    if (pid_ > 0) {
      kill(-pid_, SIGTERM);
      const auto end = Clock::now() + 5s;
      while (waitpid(pid_, nullptr, WNOHANG) == 0 && Clock::now() < end)
        std::this_thread::sleep_for(20ms);
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, WNOHANG);
    }
    if (!runtime_dir_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(runtime_dir_, ignored);
    }
  }

  // Empty once XWayland listens; otherwise why the compositor cannot run.
  std::string Start() {
    char dir[] = "/tmp/kestrel-weston-XXXXXX";  // made private to this user
    if (!mkdtemp(dir)) return std::string("no runtime directory: ") + std::strerror(errno);
    runtime_dir_ = dir;
    // X servers keep their sockets here; Xvfb makes it, weston does not.
    if (mkdir("/tmp/.X11-unix", 01777) == 0)
      chmod("/tmp/.X11-unix", 01777);
    else if (errno != EEXIST)
      return std::string("cannot make /tmp/.X11-unix: ") + std::strerror(errno);

    const std::string log = runtime_dir_ + "/weston.log", output_path = runtime_dir_ + "/output";
    ChildEnvironment environment({{"XDG_RUNTIME_DIR", runtime_dir_}},
                                 {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"});
    const std::string socket = std::string("--socket=") + kSocket, log_option = "--log=" + log;
    char* const arguments[] = {const_cast<char*>("weston"),
                               const_cast<char*>("--backend=headless-backend.so"),
                               const_cast<char*>("--xwayland"),
                               const_cast<char*>("--idle-time=0"),
                               const_cast<char*>(socket.c_str()),
                               const_cast<char*>(log_option.c_str()),
                               nullptr};
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);  // one group with XWayland and its helpers, to end them together
      // XWayland's chatter goes with weston's own output, not into the test's.
      const int output = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (output >= 0) {
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
      }
      execvpe("weston", arguments, environment.Get());
      _exit(127);
    }
    if (pid_ < 0) return std::string("cannot fork: ") + std::strerror(errno);
    setpgid(pid_, pid_);

    const auto end = Clock::now() + 20s;
    while (Clock::now() < end) {
      const std::string text = Read(log);
      const std::string mark = "xserver listening on display ";
      if (const auto at = text.find(mark); at != std::string::npos) {
        std::istringstream rest(text.substr(at + mark.size()));
        std::getline(rest, x_display_);
        return "";
      }
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return "weston is not installed";
        return "weston ended before XWayland listened; its log:\n" + text + Read(output_path);
      }
      std::this_thread::sleep_for(50ms);
    }
    return "XWayland never listened; weston's log:\n" + Read(log) + Read(output_path);
  }

  const std::string& XDisplay() const { return x_display_; }
  const std::string& RuntimeDir() const { return runtime_dir_; }

 private:
  static std::string Read(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  pid_t pid_ = -1;
  std::string runtime_dir_, x_display_;
};

TEST(WaylandDesktop, TheHandsetIsAnXWindowWithItsPlaceSizeAndType) {
  Weston weston;
  if (const std::string why = weston.Start(); !why.empty())
    GTEST_SKIP() << "the Wayland compositor cannot start here: " << why;
  Session x(weston.XDisplay().c_str());
  ASSERT_TRUE(x.Connected()) << "cannot open XWayland's display " << weston.XDisplay();

  // As a desktop session sets it up; the user has chosen no Qt platform.
  ChildEnvironment desktop({{"XDG_RUNTIME_DIR", weston.RuntimeDir()},
                            {"WAYLAND_DISPLAY", Weston::kSocket},
                            {"DISPLAY", weston.XDisplay()},
                            {"XDG_SESSION_TYPE", "wayland"}},
                           {"QT_QPA_PLATFORM", "WAYLAND_SOCKET"});
  const Window w = x.Launch(PROJECT1_PATH, desktop.Get());
  ASSERT_NE(w, 0u) << "no handset window on XWayland: the program did not run as an X client";

  EXPECT_EQ(x.Size(w), std::make_pair(206, 503));
  const std::vector<std::string> types = x.AtomNames(w, "_NET_WM_WINDOW_TYPE");
  EXPECT_NE(std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_UTILITY"), types.end())
      << "not a utility window";
  // A window manager that honours program positions gets one, and cannot
  // resize the window.
  const std::optional<XSizeHints> hints = x.NormalHints(w);
  ASSERT_TRUE(hints.has_value()) << "no size hints";
  EXPECT_TRUE(hints->flags & (USPosition | PPosition)) << "no position asked for";
  EXPECT_EQ(std::make_pair(hints->x, hints->y), std::make_pair(208, 26));
  ASSERT_TRUE(hints->flags & PMinSize);
  ASSERT_TRUE(hints->flags & PMaxSize);
  EXPECT_EQ(std::make_pair(hints->min_width, hints->min_height), std::make_pair(206, 503));
  EXPECT_EQ(std::make_pair(hints->max_width, hints->max_height), std::make_pair(206, 503));
}

// Openbox on the test's own X display, ended with the object.
class Openbox {
 public:
  ~Openbox() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Whether it has started and manages the display.
  bool Start(Session& x) {
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execlp("openbox", "openbox", nullptr);
      _exit(127);
    }
    return pid_ > 0 && Session::WaitUntil([&] { return x.WindowManagerRuns(); }, 10000ms);
  }

 private:
  pid_t pid_ = -1;
};

class OpenboxDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (the test command starts one)";
    ASSERT_TRUE(x.Connected());
    ASSERT_FALSE(x.WindowManagerRuns()) << "another window manager runs on the test's display";
    ASSERT_TRUE(openbox_.Start(x)) << "openbox did not start: run scripts/install-deps.sh";
    handset_ = x.Launch(PROJECT1_PATH);
    ASSERT_NE(handset_, 0u) << "the handset window never appeared";
  }

  // Declared first, ended last: the program goes before its window manager.
  Openbox openbox_;
  Session x;
  Window handset_ = 0;
};

// Openbox gives both windows minimise and maximise buttons, whatever a
// program asks for: the About window must come back from minimised when
// About is clicked, and neither window may change size.
TEST_F(OpenboxDesktop, AboutComesBackFromMinimisedAndNoWindowGrows) {
  x.Click(handset_, kAboutButton);
  const Window about = x.WaitForWindow("About", 5s);
  ASSERT_NE(about, 0u) << "no About window";

  x.Minimise(about);
  ASSERT_TRUE(Session::WaitUntil([&] { return !x.Viewable(about); }))
      << "the window manager did not minimise the About window";
  x.Click(handset_, kAboutButton);
  EXPECT_TRUE(Session::WaitUntil([&] { return x.Viewable(about); }))
      << "About left the About window minimised";

  for (const Window window : {handset_, about}) {
    const auto size = x.Size(window);
    x.RequestMaximise(window);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(x.Size(window), size) << "a maximise request changed a window's size";
  }
}

// The close button of openbox's frame, clicked with the pointer, in a race.
TEST_F(OpenboxDesktop, TheFramesCloseButtonEndsTheProgram) {
  x.Click(handset_, kKey[5]);
  x.Click(handset_, kKey[2]);
  ASSERT_TRUE(Session::WaitUntil([&] { return x.FrameOf(handset_).width > 0; }))
      << "the window manager did not frame the window";
  const auto [left, top, width] = x.FrameOf(handset_);
  // The last button of the title bar; a frame still being drawn may miss a
  // click, as it would a person's.
  bool vanished = false;
  for (int attempt = 0; attempt < 5 && !vanished; ++attempt) {
    x.ClickOnScreen(left + width - 12, top + 10);
    vanished = Session::WaitUntil([&] { return !x.Viewable(handset_); }, 1000ms);
  }
  ASSERT_TRUE(vanished) << "the frame's close button did not close the window";
  const auto status = x.WaitForExit(5s);
  ASSERT_TRUE(status.has_value()) << "the program went on after its window closed";
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
