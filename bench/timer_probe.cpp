// Runs the real handset window through a race for a fixed wall time and
// reports how closely the timers keep their nominal rates and what the
// program costs. Not a test: it prints figures and asserts nothing.
//
//   timer_probe [seconds]    (default 20: 5 idle, then a race)

#include <sys/resource.h>

#include <QMouseEvent>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "game/keypad.h"
#include "ui/application.h"
#include "ui/program.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void ClickKey(QWidget& window, int key) {
  const Unit1::Point centre = Unit1::KeyCentre(key);
  const QPointF at(centre.x, centre.y);
  QMouseEvent press(QEvent::MouseButtonPress, at, window.mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, window.mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &release);
}

struct TimerSnapshot {
  std::uint64_t deliveries;
  std::chrono::nanoseconds enabled;
};

struct Snapshot {
  Clock::time_point wall;
  double cpu;
  TimerSnapshot timers[Unit1::kTimerCount];
};

Snapshot Take(Unit1::TForm1& form) {
  Snapshot s{Clock::now(), CpuSeconds(), {}};
  for (int i = 0; i < Unit1::kTimerCount; ++i) {
    const kestrel::PreciseTimer& timer = form.Timer(Unit1::TimerId(i));
    s.timers[i] = {timer.Deliveries(), timer.EnabledTime()};
  }
  return s;
}

void Report(const char* phase, const Snapshot& from, const Snapshot& to, Unit1::TForm1& form) {
  const double wall = Seconds(to.wall - from.wall);
  std::printf("%s (%.1f s): CPU %.2f %% of one core\n", phase, wall,
              100.0 * (to.cpu - from.cpu) / wall);
  for (int i = 0; i < Unit1::kTimerCount; ++i) {
    const double enabled = Seconds(to.timers[i].enabled - from.timers[i].enabled);
    const double interval =
        std::chrono::duration<double>(form.Timer(Unit1::TimerId(i)).Interval()).count();
    const auto got = to.timers[i].deliveries - from.timers[i].deliveries;
    if (enabled < 0.5) {
      std::printf("  Timer%d: %llu events, enabled %.2f s (too short to rate)\n", i + 1,
                  static_cast<unsigned long long>(got), enabled);
      continue;
    }
    std::printf("  Timer%d: %llu events in %.2f s enabled, %.2f %% of nominal\n", i + 1,
                static_cast<unsigned long long>(got), enabled,
                100.0 * double(got) * interval / enabled);
  }
}

// Notes the moment the handset window first has a frame of the road painted.
class FirstFrame : public QObject {
 public:
  explicit FirstFrame(Unit1::TForm1& form) : form_(form) {}
  Clock::time_point at{};

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The paint itself runs right after this filter; the zero timer fires once
    // it is done.
    if (watched == &form_ && event->type() == QEvent::Paint) {
      form_.removeEventFilter(this);
      QTimer::singleShot(0, this, [this] { at = Clock::now(); });
    }
    return false;
  }

 private:
  Unit1::TForm1& form_;
};

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  const int total_seconds = argc > 1 ? std::max(8, std::atoi(argv[1])) : 20;
  const int idle_ms = 5000;
  if (!kestrel::PrepareToShowWindows("timer_probe")) return 1;
  kestrel::Application application(argc, argv);
  kestrel::Program program;
  Unit1::TForm1& form = program.Form1;
  FirstFrame first_frame(form);
  form.installEventFilter(&first_frame);
  form.show();

  Snapshot idle_from{}, race_from{}, end{};
  // Idle from the first second on, so start-up is not counted as idle.
  QTimer::singleShot(1000, [&] { idle_from = Take(form); });
  QTimer::singleShot(idle_ms, [&] {
    race_from = Take(form);
    ClickKey(form, 5);
  });
  // The countdown takes 34 ticks; then throttle open and a gear up now and then.
  QTimer::singleShot(idle_ms + 2300, [&] { ClickKey(form, 2); });
  for (int gear = 0; gear < 6; ++gear)
    QTimer::singleShot(idle_ms + 2500 + gear * 1500, [&] { ClickKey(form, 3); });
  QTimer::singleShot(total_seconds * 1000, [&] {
    end = Take(form);
    application.quit();
  });
  application.exec();

  std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
  if (first_frame.at != Clock::time_point{})
    std::printf("start to first painted frame: %.1f ms\n", 1000 * Seconds(first_frame.at - start));
  Report("idle", idle_from, race_from, form);
  Report("racing", race_from, end, form);
  std::printf("dashboard at the end: gear %s, %s, %s rpm, %s m\n", qPrintable(form.Label8.Text()),
              qPrintable(form.Label7.Text()), qPrintable(form.Label2.Text()),
              qPrintable(form.Edit4.text()));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MiB\n", double(usage.ru_maxrss) / 1024.0);
  return 0;
}
