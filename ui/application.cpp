#include "ui/application.h"

#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>

#include "assets/pictures.h"

#ifndef KESTREL_APP_ID
#error "KESTREL_APP_ID must name the installed desktop entry"
#endif

namespace kestrel {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Qt takes a list of platforms to try in turn, each with its own options:
// "wayland;xcb", "xcb:option=value".
std::vector<std::string> PlatformNames(const std::string& list) {
  std::vector<std::string> names;
  for (std::size_t from = 0; from <= list.size();) {
    const std::size_t end = std::min(list.find(';', from), list.size());
    const std::string entry = list.substr(from, end - from);
    const std::string name = entry.substr(0, entry.find(':'));
    if (!name.empty()) names.push_back(name);
    from = end + 1;
  }
  return names;
}

// The display a platform connects to; none for those that need no desktop.
struct DisplayNeed {
  const char* variable = nullptr;
  bool x11 = false;
};

DisplayNeed NeedOf(const std::string& platform) {
  if (platform == "xcb") return {"DISPLAY", true};
  if (platform.starts_with("wayland")) return {"WAYLAND_DISPLAY", false};
  return {};
}

// Settings of Qt's chosen here rather than by the user: they are for Qt's
// start-up only.
std::vector<const char*> set_for_qt_only;

void SetForQtOnly(const char* name, const QByteArray& value) {
  qputenv(name, value);
  set_for_qt_only.push_back(name);
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // Read by now; programs started from here, a web browser for the About
  // window's link, make their own choice.
  for (const char* name : set_for_qt_only) qunsetenv(name);
  set_for_qt_only.clear();
  // Task switchers show this; the desktop entry of the same id names the
  // program in menus.
  setWindowIcon(ApplicationIcon());
  setDesktopFileName(QStringLiteral(KESTREL_APP_ID));
}

Application::~Application() {
  delete error_box_;
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowError(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    ShowError(QStringLiteral("Unknown error"));
  }
  return false;
}

void Application::ShowError(const QString& text) {
  // Not exec(): a nested loop here would run the failing timer again and
  // nest without end.
  if (!error_box_) {
    error_box_ = new QMessageBox(QMessageBox::Critical, QFileInfo(applicationFilePath()).fileName(),
                                 text, QMessageBox::Ok);
    error_box_->setModal(false);
    error_box_->setAttribute(Qt::WA_QuitOnClose, false);
  } else {
    error_box_->setText(text);
  }
  error_box_->show();
  error_box_->raise();
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : pictures::kIconSizes) icon.addFile(pictures::Icon(size), QSize(size, size));
  return icon;
}

DisplayEnvironment CurrentDisplayEnvironment() {
  return {Environment("QT_QPA_PLATFORM"), Environment("DISPLAY"), Environment("WAYLAND_DISPLAY")};
}

PlatformChoice ChoosePlatform(const DisplayEnvironment& environment) {
  const std::vector<std::string> names = PlatformNames(environment.platform);
  if (names.empty()) {
    if (!environment.x11.empty()) return {"xcb", ""};
    if (!environment.wayland.empty()) return {"wayland", ""};
    return {"", "No display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set."};
  }
  // Qt goes down the list to the first platform that starts.
  for (const std::string& name : names) {
    const DisplayNeed need = NeedOf(name);
    if (!need.variable || !(need.x11 ? environment.x11 : environment.wayland).empty()) return {};
  }
  return {"", std::string("No display to show the window on: ") + NeedOf(names.front()).variable +
                  " is not set."};
}

std::optional<std::string> MissingDisplay() {
  PlatformChoice choice = ChoosePlatform(CurrentDisplayEnvironment());
  if (choice.missing.empty()) return std::nullopt;
  return std::move(choice.missing);
}

void KeepFixedPixels() {
  if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"))
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

void SendFramesWithoutWaiting() {
  if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) return;
  SetForQtOnly("QT_XCB_NO_MITSHM", "1");
}

bool PrepareToShowWindows(const char* program) {
  const PlatformChoice choice = ChoosePlatform(CurrentDisplayEnvironment());
  if (!choice.missing.empty()) {
    std::fprintf(stderr, "%s: %s\n", program, choice.missing.c_str());
    return false;
  }
  if (!choice.platform.empty()) {
    SetForQtOnly("QT_QPA_PLATFORM", QByteArray::fromStdString(choice.platform));
  }
  KeepFixedPixels();
  SendFramesWithoutWaiting();
  return true;
}

}  // namespace kestrel
