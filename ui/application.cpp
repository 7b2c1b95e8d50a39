#include "ui/application.h"

#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace kestrel {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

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

std::optional<std::string> MissingDisplay() {
  const auto env = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  std::string platform = env("QT_QPA_PLATFORM");
  platform = platform.substr(0, platform.find(':'));
  const bool x11 = !env("DISPLAY").empty();
  const bool wayland = !env("WAYLAND_DISPLAY").empty();
  if ((platform.empty() && !x11 && !wayland) || (platform == "xcb" && !x11))
    return "No display to show the window on: DISPLAY is not set.";
  if (platform == "wayland" && !wayland)
    return "No display to show the window on: WAYLAND_DISPLAY is not set.";
  return std::nullopt;
}

void KeepFixedPixels() {
  if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING"))
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

bool PrepareToShowWindows(const char* program) {
  if (const auto problem = MissingDisplay()) {
    std::fprintf(stderr, "%s: %s\n", program, problem->c_str());
    return false;
  }
  KeepFixedPixels();
  return true;
}

}  // namespace kestrel
