#pragma once
// The handset window: the handset picture with the road view on its screen,
// the dashboard, the keypad's hot areas, the distance box and the About
// button. It owns the five timers and passes their events and every mouse
// event of its client area to its game, then shows the game's display.

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <array>
#include <string_view>

#include "game/display_refresh.h"
#include "game/keypad.h"
#include "game/running_game.h"
#include "ui/graphic_controls.h"
#include "ui/precise_timer.h"

namespace Unit2 {
class TForm2;
}

namespace Unit1 {

class TForm1 : public QWidget {
 public:
  // Creates every control, then runs FormCreate.
  explicit TForm1(QWidget* parent = nullptr);
  // A window that replays a game run elsewhere: it runs no game and no
  // timer, takes no clicks, and shows what it is handed.
  struct Replay {};
  explicit TForm1(Replay, QWidget* parent = nullptr);
  ~TForm1() override;

  // The About button shows this window.
  void SetAboutWindow(Unit2::TForm2* about) { about_window_ = about; }
  void Button1Click();

  // The one game of this window, created with it; only its events change it.
  const Game& game() const { return game_.game(); }

  // Shows the display as an event of `painter` left it, repainting at the
  // next display refresh only what changed.
  void Show(const Display& display, Painter painter);
  // A display refresh, as the window's own frame timer runs it: the road
  // frame whose turn it is and every pending repaint go to the screen.
  void Refresh();
  // For a replaying window: shows a refresh's frame worked out elsewhere,
  // the display with its road picture and lit keys (index 0 for key 1).
  void ShowFrame(const Display& display, const RoadFrame& road,
                 const std::array<bool, kKeyCount>& lit);

  kestrel::PreciseTimer& Timer(TimerId timer);
  // Frames of the road view shown so far.
  int RoadFramesPainted() const { return road_frames_painted_; }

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
  TForm1(bool replay, QWidget* parent);
  void CreateControls();
  // Runs one event of the game, shows the display it leaves and lets each
  // timer rest or wake.
  template <typename Event>
  void RunEvent(Painter painter, const Event& event);
  void ShowControls(const Display& display, const std::array<bool, kKeyCount>& lit);
  void ShowText(kestrel::GraphicLabel& label, bool on_panel, const Text& text);
  void ShowVisible(kestrel::GraphicControl& control, bool visible);
  // Repaints are gathered and shown at most once per display frame: the
  // road canvas alone changes up to two thousand times a second.
  void RepaintLater(QWidget& container, const QRect& area);
  void ForwardMouse(QMouseEvent* event, MouseEvent::Kind kind);
  kestrel::GraphicImage& LitPicture(int key);
  // The controls by their names in the handset's layout.
  kestrel::GraphicImage* ImageNamed(std::string_view name);
  kestrel::GraphicLabel* LabelNamed(std::string_view name);
  QWidget& WidgetNamed(std::string_view name);
  kestrel::GraphicImage& HotArea(int key);

  const bool replay_ = false;
  RunningGame game_;
  // What each refresh shows. The road canvas is painted only when a refresh
  // shows a new frame.
  DisplayRefresh refresh_;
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
