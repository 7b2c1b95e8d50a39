#include "ui/precise_timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QEvent>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kestrel {
namespace {

int CreateTimerFd() {
  const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd < 0) throw std::runtime_error(std::string("timerfd_create: ") + std::strerror(errno));
  return fd;
}

// Every timer's expiries fall on whole milliseconds of the monotonic clock,
// so timers due together wake the event loop once instead of each on its own.
constexpr std::chrono::nanoseconds kGrid = std::chrono::milliseconds(1);

// The monotonic clock the timers run on, which is also the steady clock's.
std::chrono::steady_clock::time_point Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::chrono::steady_clock::time_point(std::chrono::seconds(now.tv_sec) +
                                               std::chrono::nanoseconds(now.tv_nsec));
}

timespec ToTimespec(std::chrono::nanoseconds ns) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(ns);
  return {static_cast<time_t>(seconds.count()), static_cast<long>((ns - seconds).count())};
}

}  // namespace

PreciseTimer::PreciseTimer(std::chrono::milliseconds interval, QObject* parent)
    : QSocketNotifier(CreateTimerFd(), QSocketNotifier::Read, parent),
      fd_(int(socket())),
      interval_(interval) {
  QSocketNotifier::setEnabled(false);
  SetEnabled(true);
}

PreciseTimer::~PreciseTimer() {
  QSocketNotifier::setEnabled(false);
  ::close(fd_);
}

void PreciseTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  const auto now = Now();
  if (enabled) {
    enabled_since_ = now;
    // A started timer's first event comes one full period later, moved up to
    // the next grid point.
    const std::chrono::nanoseconds due =
        (now + interval_ + kGrid - std::chrono::nanoseconds(1)).time_since_epoch();
    next_due_ = std::chrono::steady_clock::time_point(due - due % kGrid);
  } else {
    if (resting_) passed_over_ += PeriodsDue();
    enabled_before_ += now - enabled_since_;
  }
  enabled_ = enabled;
  Arm();
  QSocketNotifier::setEnabled(enabled);
}

void PreciseTimer::SetResting(bool resting) {
  if (resting == resting_) return;
  if (enabled_ && !resting) {
    const std::uint64_t due = PeriodsDue();
    passed_over_ += due;
    next_due_ += due * interval_;
  }
  resting_ = resting;
  Arm();
}

std::uint64_t PreciseTimer::PassedOver() const {
  return passed_over_ + (enabled_ && resting_ ? PeriodsDue() : 0);
}

std::uint64_t PreciseTimer::PeriodsDue() const {
  const auto now = Now();
  if (now < next_due_) return 0;
  return std::uint64_t((now - next_due_) / interval_) + 1;
}

std::chrono::nanoseconds PreciseTimer::EnabledTime() const {
  if (!enabled_) return enabled_before_;
  return enabled_before_ + (Now() - enabled_since_);
}

void PreciseTimer::Arm() {
  // Disarming also drops expirations not yet read, so a stale wake-up cannot
  // follow a switch-off.
  itimerspec setting{};
  if (enabled_ && !resting_) {
    setting.it_value = ToTimespec(next_due_.time_since_epoch());
    setting.it_interval = ToTimespec(interval_);
  }
  if (timerfd_settime(fd_, TFD_TIMER_ABSTIME, &setting, nullptr) != 0)
    throw std::runtime_error(std::string("timerfd_settime: ") + std::strerror(errno));
}

bool PreciseTimer::event(QEvent* event) {
  if (event->type() != QEvent::SockAct) return QSocketNotifier::event(event);
  // Read first: if the callback throws, the descriptor must not stay readable
  // or the loop would spin on it.
  std::uint64_t expirations = 0;
  if (::read(fd_, &expirations, sizeof expirations) != sizeof expirations) return true;
  if (!enabled_ || resting_) return true;
  next_due_ += expirations * interval_;
  if (expirations > 1) {
    ++late_wake_ups_;
    missed_periods_ += expirations - 1;
  }
  ++deliveries_;
  if (callback_) callback_();
  return true;
}

}  // namespace kestrel
