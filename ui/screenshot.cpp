// Plays into a race the way a player would, with mouse clicks on the keys,
// and saves a picture of the handset window: handset_screenshot OUT.png

#include <QPixmap>
#include <QTimer>

#include <cstdio>

#include "game/keypad.h"
#include "ui/application.h"
#include "ui/program.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: handset_screenshot OUT.png\n");
    return 2;
  }
  if (!kestrel::PrepareToShowWindows("handset_screenshot")) return 1;
  kestrel::Application application(argc, argv);
  kestrel::Program program;
  Unit1::TForm1& form = program.Form1;
  form.show();

  // Start, wait out the countdown, open the throttle, then shift up as the
  // revolutions climb.
  const auto at = [&](int ms, auto action) { QTimer::singleShot(ms, &form, action); };
  at(300, [&] { Unit1::ClickKey(form, 5); });
  at(2600, [&] { Unit1::ClickKey(form, 2); });
  for (int shift = 0; shift < 3; ++shift) at(3200 + shift * 900, [&] { Unit1::ClickKey(form, 3); });
  at(6400, [&] { Unit1::ClickKey(form, 6); });
  int status = 0;
  at(7600, [&] {
    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
      std::fprintf(stderr, "handset_screenshot: cannot write %s\n", argv[1]);
      status = 1;
    }
    application.quit();
  });
  application.exec();
  return status;
}
