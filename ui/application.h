#pragma once
// The application object: the one place where an exception escaping a
// handler is caught, shown, and left behind.

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>

#include <optional>
#include <string>

namespace kestrel {

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  ~Application() override;

  bool notify(QObject* receiver, QEvent* event) override;

  // Titled with the program file's name. One box at a time: a timer that
  // keeps failing updates its text instead of piling up boxes.
  void ShowError(const QString& text);
  QMessageBox* ErrorBox() const { return error_box_; }

 private:
  QPointer<QMessageBox> error_box_;
};

// The game's icon at every size it is drawn at, from the embedded pictures.
QIcon ApplicationIcon();

// The displays a program can reach, as its environment names them.
struct DisplayEnvironment {
  std::string platform;  // QT_QPA_PLATFORM: the user's own choice of Qt platform
  std::string x11;       // DISPLAY
  std::string wayland;   // WAYLAND_DISPLAY
};
DisplayEnvironment CurrentDisplayEnvironment();

// Where the windows go. `platform` is the Qt platform to use, empty to leave
// the user's own choice alone; `missing` says why no window can be shown, and
// is empty when one can.
struct PlatformChoice {
  std::string platform;
  std::string missing;
};

// An X display wins over a Wayland one: through X, XWayland on a Wayland
// desktop, the window manager receives the window's position, fixed size and
// type, which a Wayland client cannot hand to its compositor. An explicit
// platform always stands.
PlatformChoice ChoosePlatform(const DisplayEnvironment& environment);

// Why no window can be shown here, or nothing if one can. Asked before the
// application object exists, which would abort without a display.
std::optional<std::string> MissingDisplay();

// The handset window is laid out in fixed pixels and must not be scaled.
void KeepFixedPixels();

// Under X, frames are sent to the server by copy rather than through shared
// memory: a shared image must not be painted until the server has read it,
// and that wait, a round trip to a server that shares the processor, would
// hold up the one-millisecond timers on every frame.
void SendFramesWithoutWaiting();

// What every program showing the windows does before its application
// object: without a display it says why on standard error, as "program:
// reason", and returns false; otherwise it chooses the platform, keeps the
// windows unscaled and their frames free of waits for the display server.
bool PrepareToShowWindows(const char* program);

}  // namespace kestrel
