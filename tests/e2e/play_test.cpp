// A race played as a person plays it: the real program on an X server, real
// pointer presses and releases through XTest, and what the screen shows.

// GoogleTest first: the X headers define macros (None, Bool) that clash with it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
// clang-format on
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Rect {
  int x, y, w, h;
};

// Window client coordinates of what the test looks at and clicks.
constexpr Rect kKey[7] = {{},
                          {17, 329, 59, 37},
                          {74, 340, 60, 26},
                          {133, 327, 56, 38},
                          {18, 355, 58, 37},
                          {77, 366, 56, 29},
                          {132, 355, 57, 37}};
constexpr Rect kDashboard = {40, 112, 128, 68};
constexpr Rect kCar = {72, 192, 64, 40};
constexpr Rect kRoad = {40, 180, 128, 60};
constexpr Rect kAboutButton = {144, 480, 57, 17};
constexpr Rect kAboutOk = {184, 72, 65, 17};

// One grabbed region, pixel by pixel, 0xRRGGBB.
using Pixels = std::vector<unsigned long>;

// A 24-bit bitmap, top row first.
struct Picture {
  int width = 0, height = 0;
  Pixels pixels;
};

Picture ReadBmp(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  Picture picture;
  if (!file) return picture;
  std::vector<unsigned char> bytes;
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
  std::fclose(file);
  auto u32 = [&](std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
  };
  const int offset = u32(10), width = u32(18), height = u32(22);
  const int stride = (width * 3 + 3) / 4 * 4;
  picture.width = width;
  picture.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t at = offset + static_cast<std::size_t>(height - 1 - y) * stride + 3 * x;
      picture.pixels.push_back(bytes[at + 2] << 16 | bytes[at + 1] << 8 | bytes[at]);
    }
  return picture;
}

// Whether every pixel of the picture that is not its transparent colour
// shows in the grabbed region.
bool Shows(const Pixels& region, const Rect& r, const Picture& picture) {
  const unsigned long clear = picture.pixels[(picture.height - 1) * picture.width];
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const unsigned long want = picture.pixels[y * picture.width + x];
      if (want != clear && (region[y * r.w + x] & 0xFFFFFF) != want) return false;
    }
  return true;
}

class Play : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (the test command starts one)";
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "cannot open the display";
    int event_base, error_base, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display_, &event_base, &error_base, &major, &minor));
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      execl(PROJECT1_PATH, PROJECT1_PATH, static_cast<char*>(nullptr));
      _exit(127);
    }
    handset_ = WaitForWindow("Kestrel's JavaGame");
    ASSERT_NE(handset_, 0u) << "the handset window never appeared";
    std::this_thread::sleep_for(300ms);  // first paint
  }

  void TearDown() override {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (display_) XCloseDisplay(display_);
  }

  std::optional<std::string> NameOf(Window w) {
    char* name = nullptr;
    if (XFetchName(display_, w, &name) && name) {
      std::string text = name;
      XFree(name);
      return text;
    }
    return std::nullopt;
  }

  Window FindWindow(Window parent, const std::string& name) {
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      XWindowAttributes a;
      if (NameOf(children[i]) == name && XGetWindowAttributes(display_, children[i], &a) &&
          a.map_state == IsViewable)
        found = children[i];
      else
        found = FindWindow(children[i], name);
    }
    if (children) XFree(children);
    return found;
  }

  Window WaitForWindow(const std::string& name, std::chrono::seconds limit = 20s) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (Window w = FindWindow(DefaultRootWindow(display_), name)) return w;
      std::this_thread::sleep_for(50ms);
    }
    return 0;
  }

  bool Viewable(Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
  }

  // Where a window's client point lies on the screen.
  std::pair<int, int> OnScreen(Window w, int x, int y) {
    int sx = 0, sy = 0;
    Window child;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), x, y, &sx, &sy, &child);
    return {sx, sy};
  }

  void MoveTo(Window w, int x, int y) {
    const auto [sx, sy] = OnScreen(w, x, y);
    XTestFakeMotionEvent(display_, -1, sx, sy, 0);
    XFlush(display_);
    std::this_thread::sleep_for(30ms);
  }
  void Button(unsigned button, bool down) {
    XTestFakeButtonEvent(display_, button, down, 0);
    XFlush(display_);
    std::this_thread::sleep_for(60ms);
  }
  static std::pair<int, int> Centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
  void PressAt(Window w, const Rect& r, unsigned button = 1) {
    const auto [x, y] = Centre(r);
    MoveTo(w, x, y);
    Button(button, true);
  }
  void Click(Window w, const Rect& r) {
    PressAt(w, r);
    Button(1, false);
  }

  Pixels Grab(Window w, const Rect& r) {
    XImage* image = XGetImage(display_, w, r.x, r.y, r.w, r.h, AllPlanes, ZPixmap);
    Pixels pixels;
    if (!image) return pixels;
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
  }
  // Waits until the region differs from `before` (or, with same, equals it).
  bool WaitFor(Window w, const Rect& r, const Pixels& before, bool differ,
               std::chrono::milliseconds limit = 2000ms) {
    const auto end = Clock::now() + limit;
    do {
      if ((Grab(w, r) != before) == differ) return true;
      std::this_thread::sleep_for(2ms);
    } while (Clock::now() < end);
    return false;
  }

  bool WaitForExit(std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        exit_status_ = status;
        return true;
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  // What the close button of a window manager's frame sends.
  void RequestClose(Window w) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, w, False, NoEventMask, &event);
    XFlush(display_);
  }

  Display* display_ = nullptr;
  pid_t pid_ = -1;
  bool exited_ = false;
  int exit_status_ = 0;
  Window handset_ = 0;
};

TEST_F(Play, AWholeSessionWithThePointer) {
  const Window w = handset_;

  // Before the start only key 5 lights.
  for (int key : {1, 2, 3, 4, 6}) {
    const Pixels dark = Grab(w, kKey[key]);
    PressAt(w, kKey[key]);
    EXPECT_FALSE(WaitFor(w, kKey[key], dark, true, 300ms)) << "key " << key << " lit";
    Button(1, false);
  }
  const Pixels key5_dark = Grab(w, kKey[5]);
  const Pixels dashboard_idle = Grab(w, kDashboard);
  PressAt(w, kKey[5]);
  EXPECT_TRUE(WaitFor(w, kKey[5], key5_dark, true)) << "key 5 does not light while held";
  Button(1, false);
  EXPECT_TRUE(WaitFor(w, kKey[5], key5_dark, false)) << "key 5 stays lit after the release";

  // The countdown runs and the race begins some two seconds later.
  EXPECT_TRUE(WaitFor(w, kDashboard, dashboard_idle, true, 3000ms)) << "no countdown";
  std::this_thread::sleep_for(2500ms);

  // Open the throttle and shift up: speed and revolutions on the dashboard.
  Click(w, kKey[2]);
  std::this_thread::sleep_for(500ms);
  const Pixels key3_dark = Grab(w, kKey[3]);
  PressAt(w, kKey[3]);
  EXPECT_TRUE(WaitFor(w, kKey[3], key3_dark, true)) << "key 3 does not light while held";
  const Pixels dashboard_before = Grab(w, kDashboard);
  Button(1, false);
  EXPECT_TRUE(WaitFor(w, kDashboard, dashboard_before, true)) << "the dashboard stands still";
  std::this_thread::sleep_for(1500ms);

  // Change lane: the turned car shows for the slide, then the road has moved.
  const Picture turned_right = ReadBmp(ASSETS_DIR "/car_right.bmp");
  const Picture straight = ReadBmp(ASSETS_DIR "/car_straight.bmp");
  ASSERT_FALSE(turned_right.pixels.empty());
  ASSERT_TRUE(Shows(Grab(w, kCar), kCar, straight)) << "the straight car is not on the road";
  bool turned = false;
  for (int attempt = 0; attempt < 3 && !turned; ++attempt) {
    const Pixels road_before = Grab(w, kRoad);
    PressAt(w, kKey[6]);
    Button(1, false);
    const auto end = Clock::now() + 400ms;
    while (Clock::now() < end && !turned) {
      turned = Shows(Grab(w, kCar), kCar, turned_right);
    }
    EXPECT_TRUE(WaitFor(w, kRoad, road_before, true)) << "the road did not move";
    std::this_thread::sleep_for(300ms);
  }
  EXPECT_TRUE(turned) << "the car never showed turned";

  // The About window opens, and OK hides it again.
  Click(w, kAboutButton);
  const Window about = WaitForWindow("About", 5s);
  ASSERT_NE(about, 0u) << "no About window";
  std::this_thread::sleep_for(300ms);
  Click(about, kAboutOk);
  const auto end = Clock::now() + 3s;
  while (Clock::now() < end && Viewable(about)) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(Viewable(about)) << "OK did not hide the About window";

  // Closing the handset window ends the program.
  RequestClose(w);
  ASSERT_TRUE(WaitForExit(10s)) << "the program went on after its window closed";
  EXPECT_TRUE(WIFEXITED(exit_status_));
  EXPECT_EQ(WEXITSTATUS(exit_status_), 0);
}

TEST_F(Play, ClosingTheHandsetEndsTheProgramWhileAboutIsOpen) {
  Click(handset_, kAboutButton);
  ASSERT_NE(WaitForWindow("About", 5s), 0u);
  RequestClose(handset_);
  ASSERT_TRUE(WaitForExit(10s)) << "the About window kept the program alive";
  EXPECT_EQ(WEXITSTATUS(exit_status_), 0);
}

}  // namespace
