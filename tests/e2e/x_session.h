#pragma once
// The real program on an X server, driven as a person drives it: XTest
// pointer motion, buttons and keys, and what the screen shows.

// Include after GoogleTest: the X headers define macros (None, Bool) that
// clash with it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/keypad.h"
#include "game/layout.h"
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The exit status once the child has ended, or nothing within the limit;
// `exited` is set once it has been reaped.
inline std::optional<int> WaitForChild(pid_t pid, bool& exited, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  // Once at least: with no time given, whether it has ended already.
  do {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      return status;
    }
    std::this_thread::sleep_for(20ms);
  } while (Clock::now() < end);
  return std::nullopt;
}

struct Rect {
  int x, y, w, h;
};

constexpr Rect ToRect(const Unit1::ControlRect& r) {
  return {r.left, r.top, r.width, r.height};
}
// A cell of `width` x `height` from a dashboard control's top-left corner.
constexpr Rect OnPanel(const Unit1::ControlRect& r, int width, int height) {
  const Unit1::ControlRect panel = Unit1::Form1Control("Panel1").rect;
  return {panel.left + r.left, panel.top + r.top, width, height};
}

// Window client coordinates, from the handset's layout.
constexpr Rect kKey[7] = {{},
                          ToRect(Unit1::kHotAreaRect[0]),
                          ToRect(Unit1::kHotAreaRect[1]),
                          ToRect(Unit1::kHotAreaRect[2]),
                          ToRect(Unit1::kHotAreaRect[3]),
                          ToRect(Unit1::kHotAreaRect[4]),
                          ToRect(Unit1::kHotAreaRect[5])};
constexpr Rect kDashboard = ToRect(Unit1::Form1Control("Panel1").rect);
// The countdown digit's and the revolutions' cells on the dashboard.
constexpr Rect kCountdown = OnPanel(Unit1::Form1Control("Label6").rect, 11, 22);
constexpr Rect kRevolutions = OnPanel(Unit1::Form1Control("Label2").rect, 40, 16);
// The road below the dashboard.
constexpr Rect kRoad = {kDashboard.x, kDashboard.y + kDashboard.h, Unit1::RoadCanvas::kSize,
                        Unit1::RoadCanvas::kSize - kDashboard.h};
constexpr Rect kCar = ToRect(Unit1::Form1Control("Image2").rect);
constexpr Rect kDistanceBox = ToRect(Unit1::Form1Control("Edit4").rect);
constexpr Rect kAboutButton = ToRect(Unit1::Form1Control("Button1").rect);
constexpr Rect kAboutOk = ToRect(Unit1::Form2Control("Button1").rect);
// The link sizes itself to its text: this is the default address's.
constexpr Rect kAboutLink = {Unit1::Form2Control("Label4").rect.left,
                             Unit1::Form2Control("Label4").rect.top, 207, 13};

// A grabbed region, pixel by pixel, 0xRRGGBB.
using Pixels = std::vector<unsigned long>;

// A 24-bit bitmap, top row first.
struct Picture {
  int width = 0, height = 0;
  Pixels pixels;
};

inline Picture ReadBmp(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  Picture picture;
  if (!file) return picture;
  std::vector<unsigned char> bytes;
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
  std::fclose(file);
  if (bytes.size() < 54) return picture;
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

// Whether every pixel of the picture but its transparent colour shows in the
// region grabbed at the picture's place.
inline bool Shows(const Pixels& region, const Rect& r, const Picture& picture) {
  if (region.size() != static_cast<std::size_t>(r.w * r.h) || picture.pixels.empty()) return false;
  const unsigned long clear = picture.pixels[(picture.height - 1) * picture.width];
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const unsigned long want = picture.pixels[y * picture.width + x];
      if (want != clear && (region[y * r.w + x] & 0xFFFFFF) != want) return false;
    }
  return true;
}

class Session {
 public:
  // On the display named, or by default the one DISPLAY names.
  explicit Session(const char* display_name = nullptr) : display_(Open(display_name)) {
    // A window can go away between finding it and using it; that is no
    // reason to end the test run.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~Session() {
    Kill();
    if (display_) XCloseDisplay(display_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Connected() const { return display_ != nullptr; }
  bool HasXTest() {
    int event_base, error_base, major, minor;
    return XTestQueryExtension(display_, &event_base, &error_base, &major, &minor);
  }

  // Starts the program, in the environment given or else this one; returns
  // its handset window, or 0.
  Window Launch(const char* program, char* const* environment = environ) {
    pid_ = fork();
    if (pid_ == 0) {
      char* const arguments[] = {const_cast<char*>(program), nullptr};
      execve(program, arguments, environment);
      _exit(127);
    }
    if (pid_ < 0) return 0;
    return WaitForWindow("Kestrel's JavaGame", 20s);
  }
  pid_t Pid() const { return pid_; }

  void Kill() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      exited_ = true;
    }
  }

  Window WaitForWindow(const std::string& name, std::chrono::seconds limit) {
    return WaitForWindowWhere([&](const std::string& n) { return n == name; }, limit);
  }
  // A window that tells its state in its name after a fixed beginning.
  Window WaitForWindowStarting(const std::string& beginning, std::chrono::seconds limit) {
    return WaitForWindowWhere([&](const std::string& n) { return n.starts_with(beginning); },
                              limit);
  }
  std::string Name(Window w) { return NameOf(w).value_or(""); }

  bool Viewable(Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
  }

  void MoveTo(Window w, int x, int y) {
    int sx = 0, sy = 0;
    Window child;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), x, y, &sx, &sy, &child);
    XTestFakeMotionEvent(display_, -1, sx, sy, 0);
    // The server has made the event once it answers; the program sees
    // events in the order the server made them.
    XSync(display_, False);
  }
  // `hold` keeps the button in its new state for a while before going on.
  void Button(unsigned button, bool down, std::chrono::milliseconds hold = 0ms) {
    XTestFakeButtonEvent(display_, button, down, 0);
    XSync(display_, False);
    if (hold > 0ms) std::this_thread::sleep_for(hold);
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

  // A key typed on the keyboard, shifted where asked, to the window with
  // the input focus.
  void Type(KeySym key, bool shift = false) {
    const KeyCode shift_key = XKeysymToKeycode(display_, XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(display_, key);
    if (shift) XTestFakeKeyEvent(display_, shift_key, True, 0);
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    if (shift) XTestFakeKeyEvent(display_, shift_key, False, 0);
    XSync(display_, False);
  }
  // Whether the keyboard's input goes to the window.
  bool HasFocus(Window w) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus == w;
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
  // Polls until `done` holds; false if it did not within the limit.
  template <typename Done>
  static bool WaitUntil(Done done, std::chrono::milliseconds limit = 2000ms) {
    const auto end = Clock::now() + limit;
    do {
      if (done()) return true;
      std::this_thread::sleep_for(2ms);
    } while (Clock::now() < end);
    return false;
  }
  // Waits until the region differs from `before` (or, with differ false, equals it).
  bool WaitFor(Window w, const Rect& r, const Pixels& before, bool differ,
               std::chrono::milliseconds limit = 2000ms) {
    return WaitUntil([&] { return (Grab(w, r) != before) == differ; }, limit);
  }

  // The exit status once the program has ended, or nothing within the limit.
  std::optional<int> WaitForExit(std::chrono::seconds limit) {
    return WaitForChild(pid_, exited_, limit);
  }

  // The client area's size.
  std::pair<int, int> Size(Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, w, &a)) return {0, 0};
    return {a.width, a.height};
  }

  // The names of the atoms in a window's property of type ATOM.
  std::vector<std::string> AtomNames(Window w, const char* property) {
    std::vector<std::string> names;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, w, XInternAtom(display_, property, False), 0, 64, False,
                           XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data && format == 32)
      for (unsigned long i = 0; i < count; ++i)
        if (char* name = XGetAtomName(display_, reinterpret_cast<Atom*>(data)[i])) {
          names.emplace_back(name);
          XFree(name);
        }
    if (data) XFree(data);
    return names;
  }

  // What the program tells the window manager of its place and size.
  std::optional<XSizeHints> NormalHints(Window w) {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(display_, w, &hints, &supplied)) return std::nullopt;
    return hints;
  }

  // What a window manager's minimise button does to a window, asked of the
  // window manager as a pager asks it.
  void Minimise(Window w) {
    XIconifyWindow(display_, w, DefaultScreen(display_));
    XFlush(display_);
  }
  void RequestMaximise(Window w) {
    const long add = 1, from_an_application = 1;
    SendMessage(DefaultRootWindow(display_), w, "_NET_WM_STATE",
                {add, AtomOf("_NET_WM_STATE_MAXIMIZED_VERT"),
                 AtomOf("_NET_WM_STATE_MAXIMIZED_HORZ"), from_an_application},
                SubstructureRedirectMask | SubstructureNotifyMask);
  }
  struct Frame {
    int left, top, width;
  };
  // Where the window manager's frame around a window lies on the screen;
  // zeros while it has none.
  Frame FrameOf(const Window client) {
    Window w = client, root, parent, *children = nullptr;
    unsigned count = 0;
    for (;;) {
      if (!XQueryTree(display_, w, &root, &parent, &children, &count)) return {};
      if (children) XFree(children);
      if (parent == root) break;
      w = parent;
    }
    XWindowAttributes a;
    if (w == client || !XGetWindowAttributes(display_, w, &a)) return {};
    return {a.x, a.y, a.width};
  }
  void ClickOnScreen(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, 0);
    XSync(display_, False);
    Button(1, true, 50ms);
    Button(1, false);
  }

  // Whether a window manager runs on the display (it names itself on the root).
  bool WindowManagerRuns() {
    return !AtomNames(DefaultRootWindow(display_), "_NET_SUPPORTED").empty();
  }

  // What the close button of a window manager's frame sends.
  void RequestClose(Window w) {
    SendMessage(w, w, "WM_PROTOCOLS", {AtomOf("WM_DELETE_WINDOW"), CurrentTime}, NoEventMask);
  }

 private:
  long AtomOf(const char* name) { return static_cast<long>(XInternAtom(display_, name, False)); }
  // A client message about window `w`, sent to `to` as window managers and
  // pagers send them.
  void SendMessage(Window to, Window w, const char* type, std::initializer_list<long> data,
                   long mask) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(display_, type, False);
    event.xclient.format = 32;
    int i = 0;
    for (const long item : data) event.xclient.data.l[i++] = item;
    XSendEvent(display_, to, False, mask, &event);
    XFlush(display_);
  }

  // An X server resets when its last client has gone, and refuses new ones
  // for that moment: a test that follows another may come just then.
  static Display* Open(const char* display_name) {
    Display* display = nullptr;
    WaitUntil([&] { return (display = XOpenDisplay(display_name)) != nullptr; }, 5000ms);
    return display;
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

  // Whether the window belongs to the program this session started, so that
  // other programs' windows on the same display are left alone.
  bool OwnedByProgram(Window w) {
    const Atom pid_atom = XInternAtom(display_, "_NET_WM_PID", True);
    if (pid_atom == 0L || pid_ <= 0) return true;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool owned = true;
    if (XGetWindowProperty(display_, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && count == 1)
      owned = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid_;
    if (data) XFree(data);
    return owned;
  }

  template <typename Named>
  Window WaitForWindowWhere(const Named& named, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    // Once at least: with no time given, whether it is there now.
    do {
      if (Window w = FindWindow(DefaultRootWindow(display_), named)) return w;
      std::this_thread::sleep_for(50ms);
    } while (Clock::now() < end);
    return 0;
  }

  template <typename Named>
  Window FindWindow(Window parent, const Named& named) {
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      const std::optional<std::string> name = NameOf(children[i]);
      if (name && named(*name) && Viewable(children[i]) && OwnedByProgram(children[i]))
        found = children[i];
      else
        found = FindWindow(children[i], named);
    }
    if (children) XFree(children);
    return found;
  }

  Display* display_;
  pid_t pid_ = -1;
  bool exited_ = false;
};

}  // namespace e2e
