#pragma once
// The handset window: the handset picture with the road view on its screen,
// the dashboard, the keypad's hot areas, the distance box and the About
// button. It owns the five timers and forwards their events and every mouse
// event of its client area into the game core.

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include "game/keypad.h"
#include "game/shown_frames.h"
#include "race/window.h"
#include "ui/graphic_controls.h"
#include "ui/precise_timer.h"

namespace Unit2 {
class TForm2;
}

namespace Unit1 {

class TForm1 : public QWidget, public Window {
 public:
  // Creates every control, then runs FormCreate.
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The About button shows this window.
  void SetAboutWindow(Unit2::TForm2* about) { about_window_ = about; }
  void Button1Click();

  // Window
  void SetText(Control control, std::string_view text) override;
  void SetVisible(Control control, bool visible) override;
  void SetEnabled(Control control, bool enabled) override;
  void SetTimerEnabled(TimerId timer, bool enabled) override;
  void SetBackdropTop(int top) override;
  void SetHeatPosition(int position) override;
  void RoadCanvasChanged() override;

  kestrel::PreciseTimer& Timer(TimerId timer);
  // Puts to rest each timer whose next event would find nothing to do, and
  // wakes the others. The window does it after every event it passes to the
  // game; whatever else changes `game` must do it too.
  void SettleTimers();
  // Frames of the road view shown so far.
  int RoadFramesPainted() const { return road_frames_painted_; }
  // The one game of this window, created with it.
  Game game;

  // The controls, in the order the window declares them.
  kestrel::GraphicImage Image1;
  kestrel::PreciseTimer Timer1;
  kestrel::PreciseTimer Timer2;
  kestrel::GraphicImage Image2;
  kestrel::GraphicImage Image3;
  kestrel::GraphicImage Image4;
  kestrel::PreciseTimer Timer3;
  kestrel::PreciseTimer Timer4;
  kestrel::PreciseTimer Timer5;
  QLineEdit Edit4;
  kestrel::GraphicLabel Label4;
  kestrel::GraphicLabel Label5;
  kestrel::GraphicImage Image5;
  kestrel::GraphicImage Image6;
  kestrel::GraphicImage Image7;
  kestrel::GraphicImage Image8;
  kestrel::GraphicImage Image9;
  kestrel::GraphicImage Image10;
  kestrel::GraphicImage Image11;
  kestrel::GraphicImage Image12;
  kestrel::GraphicImage Image13;
  kestrel::GraphicImage Image14;
  kestrel::GraphicImage Image15;
  kestrel::GraphicImage Image16;
  kestrel::GraphicImage Image17;
  QPushButton Button1;
  kestrel::GraphicPanel Panel1;
  kestrel::GraphicLabel Label8;
  kestrel::GraphicLabel Label7;
  kestrel::GraphicLabel Label2;
  kestrel::GraphicImage Image18;
  kestrel::GraphicLabel Label1;
  kestrel::GraphicLabel Label6;
  QProgressBar ProgressBar1;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  kestrel::GraphicControl* Graphic(Control control) { return graphic_[int(control)]; }
  // Repaints are gathered and shown at most once per display frame: the
  // road canvas alone changes up to two thousand times a second.
  void RepaintLater(QWidget& container, const QRect& area);
  void RepaintNow();
  void ForwardMouse(QMouseEvent* event, MouseEvent::Kind kind);
  // Runs one event of the game, noting whose frames it paints.
  template <typename Event>
  void RunEvent(Painter painter, Event event);

  KeypadRouter router_;
  // The graphic control behind each control the game writes to; none for Edit4.
  std::array<kestrel::GraphicControl*, kControlCount> graphic_{};
  // The road canvas is painted only when a refresh shows a new frame, from
  // the frame whose turn it is.
  ShownFrames shown_frames_;
  Painter painter_ = Painter::FormCreate;
  RoadFrame road_on_screen_;
  RoadCanvas road_canvas_;
  bool road_stale_ = true;
  Unit2::TForm2* about_window_ = nullptr;
  kestrel::GraphicLayer layer_;
  QRegion pending_window_;
  QRegion pending_panel_;
  QTimer frame_timer_;
  int road_frames_painted_ = 0;
};

// A left press and release at the centre of key 1 to 6, sent to the window as
// a pointer would: for tools that play the real window.
void ClickKey(TForm1& form, int key);

}  // namespace Unit1
