#pragma once
// The application object: the one place where an exception escaping a
// handler is caught, shown, and left behind.

#include <QApplication>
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

// Why no window can be shown here, or nothing if one can. Asked before the
// application object exists, which would abort without a display.
std::optional<std::string> MissingDisplay();

// The handset window is laid out in fixed pixels and must not be scaled.
void KeepFixedPixels();

// What every program showing the windows does before its application
// object: without a display it says why on standard error, as "program:
// reason", and returns false; otherwise it keeps the windows unscaled.
bool PrepareToShowWindows(const char* program);

}  // namespace kestrel
