// racesim --watch: the handset window as a replay's transport, moved by the
// clock and by the window's keys.

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/handset/replay.h"
#include "tools/replay/transport.h"
#include "ui/form1.h"

namespace Unit1 {

namespace {

// "1x", "2x", "1/4x".
QString SpeedText(const ReplaySpeed& speed) {
  return speed.den == 1 ? QStringLiteral("%1x").arg(speed.num)
                        : QStringLiteral("%1/%2x").arg(speed.num).arg(speed.den);
}

QString Seconds(std::int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld s", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000));
  return QString::fromLatin1(text);
}

// The window follows the transport; real time plays it on, and the keys
// move it. The keys are the tool's own: the game's window takes none.
class WatchWindow : public QObject {
 public:
  WatchWindow(TForm1& form, ReplayTransport& transport) : form_(form), transport_(transport) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      PlayToNow();
      ShowMove();
    });
    form_.installEventFilter(this);
  }
  ~WatchWindow() override { form_.removeEventFilter(this); }

  // Plays from the start at the clock's pace until the window closes.
  void Run() {
    transport_.Play();
    form_.ShowFrame(transport_.display(), transport_.Road(), transport_.Lit());
    shown_serial_ = transport_.Serial();
    ShowTitle();
    form_.show();
    // Its keys are what it is for: they work at once, without a click first.
    form_.activateWindow();
    clock_.start();
    // Also a script that ends at once is over only once the loop runs.
    timer_.start(0);
    loop_.exec();
  }

  // Whether the window ever showed the script's end.
  bool ReachedEnd() const { return reached_end_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &form_) return false;
    // Closed, by its user or at the end; a minimised window is still shown.
    if (event->type() == QEvent::Hide && !form_.isVisible()) loop_.quit();
    if (event->type() != QEvent::KeyPress) return false;
    PlayToNow();
    if (!MoveByKey(transport_, static_cast<QKeyEvent*>(event)->key())) return false;
    // From here on the user has the replay: its end no longer closes it.
    studied_ = true;
    ShowMove();
    return true;
  }

 private:
  // The move of one of the window's keys; false for any other key.
  static bool MoveByKey(ReplayTransport& t, int key) {
    switch (key) {
      case Qt::Key_Space:
        t.TogglePlay();
        return true;
      case Qt::Key_Left:
        t.SeekTo(t.Position() - 1000);
        return true;
      case Qt::Key_Right:
        t.SeekTo(t.Position() + 1000);
        return true;
      case Qt::Key_Comma:
        t.StepFrames(-1);
        return true;
      case Qt::Key_Period:
        t.StepFrames(1);
        return true;
      case Qt::Key_Down:
      case Qt::Key_Minus:
        t.SetSpeed(t.SpeedIndex() - 1);
        return true;
      case Qt::Key_Up:
      case Qt::Key_Plus:
        t.SetSpeed(t.SpeedIndex() + 1);
        return true;
      case Qt::Key_Home:
        t.SeekTo(0);
        return true;
      case Qt::Key_End:
        t.SeekTo(t.End());
        return true;
      default:
        return false;
    }
  }

  // Plays on by the real time since last time; paused, that time passes
  // unplayed.
  void PlayToNow() {
    const qint64 now = clock_.nsecsElapsed();
    transport_.Elapse(static_cast<double>(now - played_to_ns_) / 1e6);
    played_to_ns_ = now;
  }

  // Shows what the replay's last move left, and waits for its next.
  void ShowMove() {
    if (transport_.Serial() != shown_serial_) {
      form_.ShowFrame(transport_.display(), transport_.Road(), transport_.Lit());
      shown_serial_ = transport_.Serial();
    }
    ShowTitle();
    if (transport_.Position() == transport_.End()) {
      reached_end_ = true;
      if (!studied_) {
        form_.close();
        return;
      }
    }
    Schedule();
  }

  // Wakes at the next frame's moment, or at the end after the last frame.
  void Schedule() {
    timer_.stop();
    if (!transport_.Playing()) return;
    const std::int64_t next = transport_.Frame() + 1 < transport_.Frames()
                                  ? RefreshMoment(transport_.Frame() + 1)
                                  : transport_.End();
    const double real_ms =
        static_cast<double>(next - transport_.Position()) / transport_.Speed().Factor();
    timer_.start(std::max(1, static_cast<int>(std::ceil(real_ms))));
  }

  void ShowTitle() {
    const QString title =
        QStringLiteral("racesim: %1 of %2, %3, %4")
            .arg(Seconds(transport_.Position()), Seconds(transport_.End()),
                 transport_.Playing() ? QStringLiteral("playing") : QStringLiteral("paused"),
                 SpeedText(transport_.Speed()));
    if (form_.windowTitle() != title) form_.setWindowTitle(title);
  }

  TForm1& form_;
  ReplayTransport& transport_;
  QEventLoop loop_;
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 played_to_ns_ = 0;
  std::uint64_t shown_serial_ = 0;
  bool studied_ = false;
  bool reached_end_ = false;
};

}  // namespace

std::string WatchHandset(const std::vector<ScriptAction>& actions, const std::string& snap_dir,
                         std::ostream& out,
                         const std::function<void(const HeadlessGame&)>& after_tick,
                         bool& closed_early) {
  // The rows and snapshots are the whole script's, whatever the window's
  // user does with the replay, and all written before the window opens.
  if (std::string failure = RunScript(actions, snap_dir, out, after_tick); !failure.empty())
    return failure;
  ReplayTransport transport(actions);
  TForm1 form{TForm1::Replay{}};
  // A replay takes no clicks: those on the About button and the distance
  // box pass by as well, and no key reaches them.
  form.setAttribute(Qt::WA_TransparentForMouseEvents);
  form.Edit4.setFocusPolicy(Qt::NoFocus);
  form.Button1.setFocusPolicy(Qt::NoFocus);
  WatchWindow window(form, transport);
  window.Run();
  closed_early = !window.ReachedEnd();
  return "";
}

}  // namespace Unit1
