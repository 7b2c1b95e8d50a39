// racesim --watch: the handset window as a replay's transport, moved by the
// clock and by the window's keys, its state told below the handset.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QString>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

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

// The strip's margin at either side.
constexpr int kStripSide = 4;

QString Seconds(std::int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld s", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000));
  return QString::fromLatin1(text);
}

// The tool's window: the handset at its top left, as the game shows it,
// and below it a strip telling the replay's state and its keys, which a
// title bar as narrow as the handset cannot. It follows the transport; real
// time plays it on, and the keys move it. The keys are the tool's own: the
// game's window takes none.
class WatchWindow : public QWidget {
 public:
  explicit WatchWindow(ReplayTransport& transport) : transport_(transport) {
    // The handset window's kind of window, at its place.
    setWindowFlags(form_.windowFlags());
    move(form_.pos());
    form_.setParent(this);
    form_.move(0, 0);
    // A replay takes no clicks: those on the About button and the distance
    // box pass by as well, and no key reaches them.
    form_.setAttribute(Qt::WA_TransparentForMouseEvents);
    form_.Edit4.setFocusPolicy(Qt::NoFocus);
    form_.Button1.setFocusPolicy(Qt::NoFocus);

    keys_.setText(
        QString::fromUtf8("Space play/pause  \u2190/\u2192 1 s\n"
                          ",/. frame  \u2193/\u2191 speed  Home/End"));
    keys_.setToolTip(
        QStringLiteral("Space: play or pause\n"
                       "Left, Right: one second back, on\n"
                       "comma, full stop: one frame back, on\n"
                       "Down, Up (or -, +): one speed slower, faster\n"
                       "Home, End: the first, the last millisecond"));
    keys_.setForegroundRole(QPalette::PlaceholderText);
    auto* lines = new QVBoxLayout(&strip_);
    lines->setContentsMargins(kStripSide, 3, kStripSide, 4);
    lines->setSpacing(2);
    lines->addWidget(&state_);
    lines->addWidget(&keys_);
    // Its height for the desktop's font; the window's size is fixed as the
    // handset's is.
    const int strip_height = strip_.sizeHint().height();
    strip_.setGeometry(0, form_.height(), form_.width(), strip_height);
    setFixedSize(form_.width(), form_.height() + strip_height);

    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      PlayToNow();
      ShowMove();
    });
  }

  // Plays from the start at the clock's pace until the window closes.
  void Run() {
    transport_.Play();
    form_.ShowFrame(transport_.display(), transport_.Road(), transport_.Lit());
    shown_serial_ = transport_.Serial();
    ShowState();
    show();
    // Its keys are what it is for: they work at once, without a click first.
    activateWindow();
    clock_.start();
    // Also a script that ends at once is over only once the loop runs.
    timer_.start(0);
    loop_.exec();
  }

  // Whether the window ever showed the script's end.
  bool ReachedEnd() const { return reached_end_; }

 protected:
  // Closed, by its user or at the end; a minimised window is still shown.
  void hideEvent(QHideEvent*) override {
    if (!isVisible()) loop_.quit();
  }

  // No control takes the focus: every key comes to the window.
  void keyPressEvent(QKeyEvent* event) override {
    PlayToNow();
    if (!MoveByKey(transport_, event->key())) return QWidget::keyPressEvent(event);
    // From here on the user has the replay: its end no longer closes it.
    studied_ = true;
    ShowMove();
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
    ShowState();
    if (transport_.Position() == transport_.End()) {
      reached_end_ = true;
      if (!studied_) {
        close();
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

  // The strip, and the title in full for a title bar wide enough.
  void ShowState() {
    const QString at = Seconds(transport_.Position()), end = Seconds(transport_.End());
    const QString playing =
        transport_.Playing() ? QStringLiteral("playing") : QStringLiteral("paused");
    const QString speed = SpeedText(transport_.Speed());
    const QString title = QStringLiteral("racesim: %1 of %2, %3, %4").arg(at, end, playing, speed);
    if (windowTitle() != title) setWindowTitle(title);
    QString state =
        QString::fromUtf8("%1 / %2 \u00b7 %3 \u00b7 %4").arg(at.chopped(2), end, playing, speed);
    // A long script's times outgrow the narrow strip: the end, which the
    // title keeps, gives way first.
    if (state_.fontMetrics().horizontalAdvance(state) > form_.width() - 2 * kStripSide)
      state = QString::fromUtf8("%1 \u00b7 %2 \u00b7 %3").arg(at, playing, speed);
    if (state_.text() != state) state_.setText(state);
  }

  ReplayTransport& transport_;
  TForm1 form_{TForm1::Replay{}};
  QWidget strip_{this};
  QLabel state_;
  QLabel keys_;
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
  WatchWindow window(transport);
  window.Run();
  closed_early = !window.ReachedEnd();
  return "";
}

}  // namespace Unit1
