// Runs the real handset window through a race for a fixed wall time and
// reports how closely the timers keep their nominal rates (periods that a
// resting timer passed over count as kept), where the event
// loop spent the time they lost (frames painted and flushed, the longest
// single event), and what the program costs. Not a test: it prints figures
// and asserts nothing.
//
// Then, with the window hidden and its timers off, a bare 1-ms timer runs for
// a few seconds: what this machine allows any program, the reference the
// game's figures are read against.
//
//   timer_probe [seconds]    (default 20: 5 idle, then a race; then 5 more)

#include <sys/resource.h>

#include <QMetaEnum>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

#include "game/keypad.h"
#include "ui/application.h"
#include "ui/precise_timer.h"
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

// What the event loop did between two snapshots: how long each frame took
// to paint and flush, and the longest time one event kept the loop from
// reading the timers.
struct LoopRecord {
  std::vector<double> frame_ms;
  double longest_ms = 0;
  QEvent::Type longest_type = QEvent::None;
  const char* longest_receiver = "";
  int over_a_period = 0;
  // Late wake-ups of the timers: those our own events held up (without their
  // time the wake-up would have come within the period), and those the
  // system woke late while the loop waited, with how late each came.
  int held_up = 0;
  std::vector<double> woken_late_ms;
};

// Times every event the loop dispatches itself; events sent from inside a
// handler count toward the one that sent them.
class ProbeApplication : public kestrel::Application {
 public:
  using kestrel::Application::Application;

  LoopRecord Cut() { return std::exchange(record_, {}); }

  bool notify(QObject* receiver, QEvent* event) override {
    if (depth_ > 0) return Nested(receiver, event);
    const QEvent::Type type = event->type();
    // The receiver may delete itself on the way.
    const char* receiver_class = receiver->metaObject()->className();
    const Clock::time_point begin = Clock::now();
    auto* timer =
        type == QEvent::SockAct ? dynamic_cast<kestrel::PreciseTimer*>(receiver) : nullptr;
    const Clock::time_point due = timer ? timer->NextDue() : Clock::time_point{};
    const std::uint64_t missed_before = timer ? timer->MissedPeriods() : 0;
    const bool handled = Nested(receiver, event);
    const Clock::time_point end = Clock::now();
    const double ms = 1000 * Seconds(end - begin);
    if (timer && timer->MissedPeriods() > missed_before)
      ClassifyLateWakeUp(begin - due, BusyBetween(due, begin), timer->Interval());
    recent_[recent_count_++ % kRecent] = {begin, end};
    // Painting and flushing a frame of a window is one update request to it.
    if (type == QEvent::UpdateRequest) record_.frame_ms.push_back(ms);
    if (ms > 1.0) ++record_.over_a_period;
    if (ms > record_.longest_ms) {
      record_.longest_ms = ms;
      record_.longest_type = type;
      record_.longest_receiver = receiver_class;
    }
    return handled;
  }

 private:
  bool Nested(QObject* receiver, QEvent* event) {
    ++depth_;
    const bool handled = kestrel::Application::notify(receiver, event);
    --depth_;
    return handled;
  }

  // How long the loop spent in dispatches between two moments.
  Clock::duration BusyBetween(Clock::time_point from, Clock::time_point to) const {
    Clock::duration busy{};
    for (const auto& [begin, end] : recent_)
      if (end > from && begin < to) busy += std::min(end, to) - std::max(begin, from);
    return busy;
  }

  void ClassifyLateWakeUp(Clock::duration late, Clock::duration busy, Clock::duration period) {
    if (late - busy < period)
      ++record_.held_up;
    else
      record_.woken_late_ms.push_back(1000 * Seconds(late));
  }

  // Dispatches further back than a few periods cannot hold up a wake-up that
  // is only a few periods late; the late ones seen are.
  static constexpr int kRecent = 256;
  std::pair<Clock::time_point, Clock::time_point> recent_[kRecent]{};
  unsigned recent_count_ = 0;
  int depth_ = 0;
  LoopRecord record_;
};

struct TimerSnapshot {
  std::uint64_t deliveries;
  std::chrono::nanoseconds enabled;
  std::uint64_t late_wake_ups;
  std::uint64_t missed_periods;
  std::uint64_t passed_over;
};

struct Snapshot {
  Clock::time_point wall;
  double cpu;
  TimerSnapshot timers[Unit1::kTimerCount];
  // Since the snapshot before.
  LoopRecord loop;
};

Snapshot Take(Unit1::TForm1& form, ProbeApplication& application) {
  Snapshot s{Clock::now(), CpuSeconds(), {}, application.Cut()};
  for (int i = 0; i < Unit1::kTimerCount; ++i) {
    const kestrel::PreciseTimer& timer = form.Timer(Unit1::TimerId(i));
    s.timers[i] = {timer.Deliveries(), timer.EnabledTime(), timer.LateWakeUps(),
                   timer.MissedPeriods(), timer.PassedOver()};
  }
  return s;
}

// The value below which the given share of the sorted values lie.
double Percentile(const std::vector<double>& sorted, double share) {
  if (sorted.empty()) return 0;
  const auto at = std::size_t(std::ceil(share * double(sorted.size()))) - 1;
  return sorted[std::min(at, sorted.size() - 1)];
}

void ReportLoop(const LoopRecord& loop, double wall) {
  std::vector<double> frames = loop.frame_ms;
  std::sort(frames.begin(), frames.end());
  std::printf(
      "  frames: %zu (%.1f a second), paint and flush p50 %.2f ms, p99 %.2f ms, "
      "max %.2f ms\n",
      frames.size(), double(frames.size()) / wall, Percentile(frames, 0.5),
      Percentile(frames, 0.99), frames.empty() ? 0.0 : frames.back());
  const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(loop.longest_type);
  std::printf("  longest event-loop stall: %.2f ms (%s to %s); %d events over 1 ms\n",
              loop.longest_ms, type ? type : "?", loop.longest_receiver, loop.over_a_period);
  std::vector<double> late = loop.woken_late_ms;
  std::sort(late.begin(), late.end());
  std::printf(
      "  late wake-ups: %d held up by the loop's own events, %zu woken late while it waited "
      "(p50 %.2f ms, max %.2f ms after due)\n",
      loop.held_up, late.size(), Percentile(late, 0.5), late.empty() ? 0.0 : late.back());
}

void Report(const char* phase, const Snapshot& from, const Snapshot& to, Unit1::TForm1& form) {
  const double wall = Seconds(to.wall - from.wall);
  std::printf("%s (%.1f s): CPU %.2f %% of one core\n", phase, wall,
              100.0 * (to.cpu - from.cpu) / wall);
  for (int i = 0; i < Unit1::kTimerCount; ++i) {
    const double enabled = Seconds(to.timers[i].enabled - from.timers[i].enabled);
    const double interval =
        std::chrono::duration<double>(form.Timer(Unit1::TimerId(i)).Interval()).count();
    // A period passed over while the timer rested is one whose event would
    // have found nothing to do: the game kept pace through it.
    const auto got = to.timers[i].deliveries - from.timers[i].deliveries +
                     to.timers[i].passed_over - from.timers[i].passed_over;
    if (enabled < 0.5) {
      std::printf("  Timer%d: %llu events, enabled %.2f s (too short to rate)\n", i + 1,
                  static_cast<unsigned long long>(got), enabled);
      continue;
    }
    std::printf("  Timer%d: %llu events in %.2f s enabled, %.2f %% of nominal\n", i + 1,
                static_cast<unsigned long long>(got), enabled,
                100.0 * double(got) * interval / enabled);
  }
  for (int i = 0; i < Unit1::kTimerCount; ++i)
    std::printf(
        "  Timer%d late wake-ups: %llu (%llu periods missed); %llu periods passed over at rest\n",
        i + 1,
        static_cast<unsigned long long>(to.timers[i].late_wake_ups - from.timers[i].late_wake_ups),
        static_cast<unsigned long long>(to.timers[i].missed_periods -
                                        from.timers[i].missed_periods),
        static_cast<unsigned long long>(to.timers[i].passed_over - from.timers[i].passed_over));
  ReportLoop(to.loop, wall);
}

void ReportReference(const kestrel::PreciseTimer& timer, const LoopRecord& loop, double wall) {
  const double enabled = Seconds(timer.EnabledTime());
  std::printf(
      "reference (%.1f s, a bare 1-ms timer, the window hidden): %.2f %% of nominal, "
      "%llu late wake-ups (%llu periods missed)\n",
      wall,
      100.0 * double(timer.Deliveries()) * std::chrono::duration<double>(timer.Interval()).count() /
          enabled,
      static_cast<unsigned long long>(timer.LateWakeUps()),
      static_cast<unsigned long long>(timer.MissedPeriods()));
  ReportLoop(loop, wall);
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
  constexpr int kReferenceMs = 5000;
  if (!kestrel::PrepareToShowWindows("timer_probe")) return 1;
  ProbeApplication application(argc, argv);
  kestrel::Program program;
  Unit1::TForm1& form = program.Form1;
  FirstFrame first_frame(form);
  form.installEventFilter(&first_frame);
  form.show();

  Snapshot idle_from{}, race_from{}, end{};
  // Idle from the first second on, so start-up is not counted as idle.
  QTimer::singleShot(1000, [&] { idle_from = Take(form, application); });
  QTimer::singleShot(idle_ms, [&] {
    race_from = Take(form, application);
    Unit1::ClickKey(form, 5);
  });
  // The countdown takes 34 ticks; then throttle open and a gear up now and then.
  QTimer::singleShot(idle_ms + 2300, [&] { Unit1::ClickKey(form, 2); });
  for (int gear = 0; gear < 6; ++gear)
    QTimer::singleShot(idle_ms + 2500 + gear * 1500, [&] { Unit1::ClickKey(form, 3); });
  std::optional<kestrel::PreciseTimer> reference;
  Clock::time_point reference_from{};
  LoopRecord reference_loop;
  QTimer::singleShot(total_seconds * 1000, [&] {
    end = Take(form, application);
    for (int i = 0; i < Unit1::kTimerCount; ++i) form.Timer(Unit1::TimerId(i)).SetEnabled(false);
    form.hide();
    reference_from = Clock::now();
    reference.emplace(std::chrono::milliseconds(1));
  });
  QTimer::singleShot(total_seconds * 1000 + kReferenceMs, [&] {
    reference->SetEnabled(false);
    reference_loop = application.Cut();
    application.quit();
  });
  application.exec();

  std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
  if (first_frame.at != Clock::time_point{})
    std::printf("start to first painted frame: %.1f ms\n", 1000 * Seconds(first_frame.at - start));
  Report("idle", idle_from, race_from, form);
  Report("racing", race_from, end, form);
  ReportReference(*reference, reference_loop, Seconds(Clock::now() - reference_from));
  std::printf("dashboard at the end: gear %s, %s, %s rpm, %s m\n", qPrintable(form.Label8.Text()),
              qPrintable(form.Label7.Text()), qPrintable(form.Label2.Text()),
              qPrintable(form.Edit4.text()));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MiB\n", double(usage.ru_maxrss) / 1024.0);
  return 0;
}
