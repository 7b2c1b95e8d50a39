#pragma once
// An interval timer with an enabled switch, on a Linux timerfd.
//
// QTimer drops a good share of the events of a 1 ms timer and restarts its
// period on every start(); the game needs neither. The kernel keeps the period
// here, and the event loop only learns that the descriptor became readable.

#include <QSocketNotifier>

#include <chrono>
#include <cstdint>
#include <functional>

namespace kestrel {

class PreciseTimer : public QSocketNotifier {
 public:
  explicit PreciseTimer(std::chrono::milliseconds interval, QObject* parent = nullptr);
  ~PreciseTimer() override;

  PreciseTimer(const PreciseTimer&) = delete;
  PreciseTimer& operator=(const PreciseTimer&) = delete;

  // Switching on a running timer or off a stopped one changes nothing; the
  // period only begins anew when a stopped timer is switched on.
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }

  // A resting timer keeps its period and its switch but does not wake the
  // event loop: for a timer whose events would find nothing to do. Woken
  // again, it goes on where its period stands, as if it had run all along.
  void SetResting(bool resting);
  bool Resting() const { return resting_; }
  std::chrono::milliseconds Interval() const { return interval_; }

  // Runs once per wake-up, however many periods have passed since the last.
  void SetCallback(std::function<void()> callback) { callback_ = std::move(callback); }

  // Callback runs so far, and the time spent enabled: what a probe compares
  // against the nominal rate.
  std::uint64_t Deliveries() const { return deliveries_; }
  std::chrono::nanoseconds EnabledTime() const;
  // Wake-ups that found more than one period expired, and the periods they
  // let pass without a callback: where a nominal rate was lost.
  std::uint64_t LateWakeUps() const { return late_wake_ups_; }
  std::uint64_t MissedPeriods() const { return missed_periods_; }
  // Periods that fell due while the timer was enabled and resting.
  std::uint64_t PassedOver() const;
  // When the oldest period not yet read fell due, or falls due, on the
  // steady clock: how late the next wake-up comes is measured from here.
  std::chrono::steady_clock::time_point NextDue() const { return next_due_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void Arm();
  // Periods due from the next one up to now, if that one has fallen due.
  std::uint64_t PeriodsDue() const;

  int fd_;
  std::chrono::milliseconds interval_;
  bool enabled_ = false;
  bool resting_ = false;
  std::function<void()> callback_;
  std::uint64_t deliveries_ = 0;
  std::uint64_t late_wake_ups_ = 0;
  std::uint64_t missed_periods_ = 0;
  std::uint64_t passed_over_ = 0;
  std::chrono::steady_clock::time_point next_due_{};
  std::chrono::steady_clock::time_point enabled_since_{};
  std::chrono::nanoseconds enabled_before_{0};
};

}  // namespace kestrel
