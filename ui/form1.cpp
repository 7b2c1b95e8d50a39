/*
 * Turns timer ticks and mouse events into game events, and the game's display into a painted
 * window. RunEvent runs the game, then Show compares the display with what the controls already
 * hold and gathers the areas that differ. A single-shot frame timer later calls Refresh, which
 * passes those areas to Qt, and paintEvent draws the road and the graphic controls. CreateControls
 * has to come before the first Show, which compares against the controls it sets up. A replay
 * window shares this path from Show onwards, but its displays come from a caller.
 */
#include "ui/form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <optional>

#include "assets/pictures.h"
#include "game/timers.h"
#include "road/scene.h"
#include "ui/fonts.h"
#include "ui/form2.h"
#include "ui/pictures.h"

namespace Unit1 {
namespace {

using kestrel::GraphicControl;
using kestrel::GraphicImage;
using kestrel::GraphicLabel;

constexpr QPoint kWindowPosition{208, 26};
// 16 ms allows at most about 62 refreshes a second (1000 / 16), however many events ask for one in
// between.
constexpr int kFramePeriodMs = 16;

const QColor kDashRed(255, 0, 0);
const QColor kDashYellow(255, 255, 0);

QRect ToQRect(const KeyRect& rect) {
  return {rect.left, rect.top, rect.width, rect.height};
}

QImage Picture(const char* resource) {
  return kestrel::LoadTransparentPicture(QString::fromLatin1(resource));
}

void PlaceImage(GraphicImage& image, QRect geometry, QImage picture, bool visible = true) {
  image.geometry = geometry;
  image.picture = std::move(picture);
  image.visible = visible;
}

// The font has to be set before SetText, which measures the text with it. Only the corner is moved
// here, so a label that is not auto-sized keeps the size it was given earlier.
void PlaceLabel(GraphicLabel& label, QPoint at, QFont font, QColor colour, QString text) {
  label.font = std::move(font);
  label.colour = colour;
  label.geometry.moveTopLeft(at);
  label.SetText(text);
}

QString ToQString(const Text& text) {
  const std::string_view view = text.View();
  return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

// What every control shows as the window is created.
const Display kCreated;

}  // namespace

TForm1::TForm1(QWidget* parent) : TForm1(false, parent) {
  // The callbacks are in place before Show, which may switch timers on. Each lambda holds its own
  // copy of the timer's id.
  for (const TimerInfo& timer : kTimers)
    Timer(timer.timer).SetCallback([this, id = timer.timer] { RunEvent(PainterOf(id), id); });
  Show(game().display, Painter::FormCreate);
  for (const TimerInfo& timer : kTimers) Timer(timer.timer).SetResting(!game_.HasWork(timer.timer));
  // The window first shows with the first frame, not a refresh later.
  frame_timer_.stop();
  Refresh();
}

// Skips the body of the playing constructor: the timers get no callback and stay disabled, and the
// window waits for a caller's Show.
TForm1::TForm1(Replay, QWidget* parent) : TForm1(true, parent) {}

TForm1::TForm1(bool replay, QWidget* parent)
    : QWidget(parent),
      Timer1(std::chrono::milliseconds(Info(TimerId::Timer1).interval_ms), this),
      Timer2(std::chrono::milliseconds(Info(TimerId::Timer2).interval_ms), this),
      Timer3(std::chrono::milliseconds(Info(TimerId::Timer3).interval_ms), this),
      Timer4(std::chrono::milliseconds(Info(TimerId::Timer4).interval_ms), this),
      Timer5(std::chrono::milliseconds(Info(TimerId::Timer5).interval_ms), this),
      Edit4(this),
      Button1(this),
      Panel1(QStringLiteral("Panel1"), this),
      ProgressBar1(&Panel1),
      replay_(replay) {
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Kestrel's JavaGame"));
  setFixedSize(kFormClientWidth, kFormClientHeight);
  move(kWindowPosition);
  setFont(kestrel::WindowFont());
  // Every pixel is painted by the window itself, from the button-face colour up.
  setAttribute(Qt::WA_OpaquePaintEvent);

  // Single shot, so an idle window does not wake up: the timer runs only after something has asked
  // for a refresh.
  frame_timer_.setSingleShot(true);
  frame_timer_.setInterval(kFramePeriodMs);
  QObject::connect(&frame_timer_, &QTimer::timeout, this, [this] { Refresh(); });

  CreateControls();
  for (const TimerInfo& timer : kTimers) Timer(timer.timer).SetEnabled(false);
}

// The child widgets are members that also have a Qt parent. Members are destroyed before the
// QWidget base deletes its children, and each takes itself off its parent's list, so none is
// deleted twice. ProgressBar1 is declared after Panel1 and therefore goes before it.
TForm1::~TForm1() = default;

// The order of the Add calls is the painting order, back to front. The layers keep plain pointers,
// so whatever is added must live as long as its layer, as the members here do.
void TForm1::CreateControls() {
  Image5.geometry = {0, 0, 209, 481};
  Image5.picture = Picture(kestrel::pictures::kHandset);
  layer_.Add(Image5);

  // The road view shows the window's road canvas itself, without a copy.
  Image1.geometry = {40, 112, RoadCanvas::kSize, RoadCanvas::kSize};
  // The image wraps the canvas's memory, with rows of kSize * 4 bytes at four bytes a pixel, so
  // what PaintRoad writes shows at the next draw. The canvas must stay at this address. The const
  // pointer makes the image read-only: writing through it would detach it onto a copy that no
  // longer follows the canvas.
  Image1.picture = QImage(reinterpret_cast<const uchar*>(road_canvas_.Bits()), RoadCanvas::kSize,
                          RoadCanvas::kSize, RoadCanvas::kSize * 4, QImage::Format_RGB32);
  layer_.Add(Image1);

  Label4.transparent = false;
  Label4.background = palette().color(QPalette::Button);
  PlaceLabel(Label4, {8, 480}, kestrel::WindowFont(), palette().color(QPalette::WindowText),
             QString::fromUtf8("Расстояние (м)"));
  layer_.Add(Label4);

  PlaceLabel(Label5, {54, 176}, kestrel::HeavySansFont(13), kDashRed, ToQString(kCreated.Label5));
  layer_.Add(Label5);

  // The three car pictures share one rectangle; their visible flags decide which of them is seen.
  const QRect car{72, 192, 64, 40};
  PlaceImage(Image4, car, Picture(kestrel::pictures::kCarRight), kCreated.Image4_Visible);
  layer_.Add(Image4);
  PlaceImage(Image3, car, Picture(kestrel::pictures::kCarLeft), kCreated.Image3_Visible);
  layer_.Add(Image3);
  PlaceImage(Image2, car, Picture(kestrel::pictures::kCarStraight), kCreated.Image2_Visible);
  layer_.Add(Image2);

  // Keys count from 1. The rectangle and lit arrays start at key 1, but the keys array is indexed
  // by the key itself: key 3 uses kLitPictureRect[2] and lit[2], but keys[3].
  for (const KeypadControl& control : kKeypadBottomToTop) {
    const int key = control.key;
    if (control.part == KeypadControl::Part::HotArea) {
      GraphicImage& hot_area = HotArea(key);
      PlaceImage(hot_area, ToQRect(kHotAreaRect[key - 1]), QImage());
      hot_area.enabled = kCreated.keys[key];
      layer_.Add(hot_area);
    } else {
      GraphicImage& lit = LitPicture(key);
      PlaceImage(lit, ToQRect(kLitPictureRect[key - 1]), Picture(kestrel::pictures::LitKey(key)),
                 kCreated.lit[key - 1]);
      layer_.Add(lit);
    }
  }

  // Shares its top-left corner with Image1 and, being a child widget, covers the first 68 rows of
  // the road view.
  Panel1.setGeometry(40, 112, 128, 68);

  Edit4.setGeometry(88, 480, 49, 21);
  Edit4.setText(ToQString(kCreated.Edit4));
  Button1.setGeometry(144, 480, 57, 17);
  Button1.setText(QStringLiteral("About"));
  Button1.setFocusPolicy(Qt::StrongFocus);
  QObject::connect(&Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  setTabOrder(&Edit4, &Button1);

  // The dashboard.
  Image18.geometry = {0, kCreated.Image18_Top, 137, 137};
  Image18.picture = kestrel::LoadJpegPicture(QString::fromLatin1(kestrel::pictures::kBackdrop));
  Panel1.layer.Add(Image18);
  // Positions are relative to Panel1: {9, 8} here is {49, 120} in the window.
  const auto dashboard = [&](GraphicLabel& label, QPoint at, int height, QColor colour,
                             const Text& text) {
    PlaceLabel(label, at, kestrel::SansFont(height, true), colour, ToQString(text));
    Panel1.layer.Add(label);
  };
  dashboard(Label8, {9, 8}, 16, kDashRed, kCreated.Label8);
  dashboard(Label7, {8, 25}, 15, kDashYellow, kCreated.Label7);
  dashboard(Label2, {8, 43}, 13, kDashRed, kCreated.Label2);
  // Auto-sizing must be off before the text is set, or SetText would shrink the rectangle to the
  // text and leave nothing to centre in. A text 30 pixels wide starts at 40 + (49 - 30) / 2 = 49.
  Label1.auto_size = false;
  Label1.alignment = Qt::AlignHCenter;
  Label1.geometry = {40, 8, 49, 13};
  dashboard(Label1, {40, 8}, 11, kDashYellow, kCreated.Label1);
  dashboard(Label6, {59, 37}, 19, kDashYellow, kCreated.Label6);

  ProgressBar1.setGeometry(103, 10, 17, 49);
  ProgressBar1.setOrientation(Qt::Vertical);
  // The range comes before the value, because QProgressBar ignores a value outside its current
  // range.
  ProgressBar1.setRange(0, kHeatLimit);
  ProgressBar1.setValue(kCreated.ProgressBar1_Position);
  ProgressBar1.setTextVisible(false);
  // The panel lets mouse events through as well, so a click on the bar reaches the window and the
  // game.
  ProgressBar1.setAttribute(Qt::WA_TransparentForMouseEvents);
  ProgressBar1.setStyleSheet(QStringLiteral(
      "QProgressBar { border: 1px solid palette(dark); background: palette(button); }"
      "QProgressBar::chunk { background: palette(highlight); height: 5px; margin: 1px; }"));
}

// Resting is decided last, from the state the event left, and for all the timers, not just the one
// that fired.
template <typename Event>
void TForm1::RunEvent(Painter painter, const Event& event) {
  game_.Run(event);
  Show(game().display, painter);
  for (const TimerInfo& timer : kTimers) Timer(timer.timer).SetResting(!game_.HasWork(timer.timer));
}

// Does nothing until SetAboutWindow has been called. The window is not owned here, so it must
// outlive this one or be reset to null.
void TForm1::Button1Click() {
  if (about_window_) about_window_->ShowInFront();
}

// The table is indexed by the TimerId's value, so its order must match the enumeration's, starting
// from 0.
kestrel::PreciseTimer& TForm1::Timer(TimerId timer) {
  static constexpr kestrel::PreciseTimer TForm1::*kTimerMember[kTimerCount] = {
      &TForm1::Timer1, &TForm1::Timer2, &TForm1::Timer3, &TForm1::Timer4, &TForm1::Timer5};
  return this->*kTimerMember[static_cast<int>(timer)];
}

// Takes a key from 1 to kKeyCount. The image numbers are not consecutive: key 4 is lit by Image12,
// and its hot area is Image13.
GraphicImage& TForm1::LitPicture(int key) {
  static constexpr GraphicImage TForm1::*kLit[kKeyCount] = {&TForm1::Image6,  &TForm1::Image7,
                                                            &TForm1::Image8,  &TForm1::Image12,
                                                            &TForm1::Image14, &TForm1::Image16};
  return this->*kLit[key - 1];
}

GraphicImage& TForm1::HotArea(int key) {
  static constexpr GraphicImage TForm1::*kHot[kKeyCount] = {&TForm1::Image9,  &TForm1::Image10,
                                                            &TForm1::Image11, &TForm1::Image13,
                                                            &TForm1::Image15, &TForm1::Image17};
  return this->*kHot[key - 1];
}

void TForm1::Show(const Display& display, Painter painter) {
  ShowText(Label1, true, display.Label1);
  ShowText(Label2, true, display.Label2);
  ShowText(Label5, false, display.Label5);
  ShowText(Label6, true, display.Label6);
  ShowText(Label7, true, display.Label7);
  ShowText(Label8, true, display.Label8);
  // Setting the text moves the cursor, so an equal text is left alone. The comparison is with the
  // box's present content, so anything typed there is replaced at the next Show.
  if (const QString edit = ToQString(display.Edit4); Edit4.text() != edit) Edit4.setText(edit);
  ShowVisible(Label6, display.Label6_Visible);
  ShowVisible(Image2, display.Image2_Visible);
  ShowVisible(Image3, display.Image3_Visible);
  ShowVisible(Image4, display.Image4_Visible);
  for (int key = 1; key <= kKeyCount; ++key) {
    ShowLit(key, display.lit[key - 1]);
    // A hot area has no picture: its enabled state shows nowhere.
    HotArea(key).enabled = display.keys[key];
  }
  // Both the old and the new rectangle are repainted, since a move also uncovers a strip the
  // picture has left.
  if (Image18.geometry.top() != display.Image18_Top) {
    const QRect before = Image18.geometry;
    Image18.geometry.moveTop(display.Image18_Top);
    RepaintLater(Panel1, before.united(Image18.geometry));
  }
  // QProgressBar ignores a value outside its range; the bar shows the nearer end.
  ProgressBar1.setValue(
      std::clamp(display.ProgressBar1_Position, ProgressBar1.minimum(), ProgressBar1.maximum()));
  // Only a difference in the counter matters, so several paints between two calls hand over just
  // the latest road.
  if (display.road_paints != road_paints_seen_) {
    road_paints_seen_ = display.road_paints;
    shown_frames_.Painted(painter, display.road);
    if (!frame_timer_.isActive()) frame_timer_.start();
  }
  if (!replay_)
    for (const TimerInfo& timer : kTimers)
      Timer(timer.timer).SetEnabled(display.TimerOn(timer.timer));
}

// The old rectangle is included because an auto-sized label can shrink: going from "100" to "99"
// must also clear the last digit's place.
void TForm1::ShowText(GraphicLabel& label, bool on_panel, const Text& text) {
  const QString qtext = ToQString(text);
  if (label.Text() == qtext) return;
  const QRect before = label.geometry;
  label.SetText(qtext);
  RepaintLater(on_panel ? static_cast<QWidget&>(Panel1) : *this, before.united(label.geometry));
}

// Label6 is the only control on the panel that is passed here. Another one would have to be added
// to this test, or its area would be taken in window coordinates.
void TForm1::ShowVisible(GraphicControl& control, bool visible) {
  if (control.visible == visible) return;
  control.visible = visible;
  RepaintLater(&control == &Label6 ? static_cast<QWidget&>(Panel1) : *this, control.geometry);
}

// What is shown is the answer of shown_keys_, not `lit` itself; Refresh later darkens the keys
// that shown_keys_ names.
void TForm1::ShowLit(int key, bool lit) {
  ShowVisible(LitPicture(key), shown_keys_.Set(key - 1, lit));
}

void TForm1::RepaintLater(QWidget& container, const QRect& area) {
  (&container == &Panel1 ? pending_panel_ : pending_window_) += area;
  // A running timer is not started again: that would restart its 16 ms, and events arriving faster
  // than that would put the refresh off indefinitely.
  if (!frame_timer_.isActive()) frame_timer_.start();
}

void TForm1::Refresh() {
  // Keys are darkened before the pending areas are handed over, so that their rectangles go out
  // with this refresh.
  const std::array<bool, kKeyCount> darken = shown_keys_.Refresh();
  for (int key = 1; key <= kKeyCount; ++key)
    if (darken[key - 1]) ShowVisible(LitPicture(key), false);
  if (std::optional<RoadFrame> frame = shown_frames_.Refresh()) {
    road_on_screen_ = *frame;
    road_stale_ = true;
    // The dashboard panel always covers the canvas's upper rows; repainting
    // them would only repaint the panel for nothing.
    pending_window_ += QRegion(Image1.geometry).subtracted(Panel1.geometry());
  }
  if (!pending_window_.isEmpty()) update(pending_window_);
  if (!pending_panel_.isEmpty()) Panel1.update(pending_panel_);
  pending_window_ = {};
  pending_panel_ = {};
  // No further event may come to start the timer, so it is kept going while a key still waits to
  // go dark.
  if (shown_keys_.DarkPending() && !frame_timer_.isActive()) frame_timer_.start();
}

void TForm1::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.fillRect(event->rect(), palette().color(QPalette::Button));
  // The canvas must be painted before the layer, since Image1 draws straight from it. A repaint
  // for another reason, such as the window being uncovered, reuses the finished canvas.
  if (road_stale_) {
    PaintRoad(road_on_screen_, road_canvas_);
    road_stale_ = false;
  }
  layer_.Paint(painter, event->rect());
  if (event->region().intersects(Image1.geometry)) ++road_frames_painted_;
}

// Buttons other than these three never reach the game. The position is rounded to whole pixels of
// the window's client area.
void TForm1::ForwardMouse(QMouseEvent* event, MouseEvent::Kind kind) {
  if (replay_) return;
  MouseButton button;
  switch (event->button()) {
    case Qt::LeftButton:
      button = MouseButton::Left;
      break;
    case Qt::RightButton:
      button = MouseButton::Right;
      break;
    case Qt::MiddleButton:
      button = MouseButton::Middle;
      break;
    default:
      return;
  }
  const QPoint at = event->position().toPoint();
  RunEvent(Painter::Mouse, MouseEvent{kind, button, at.x(), at.y()});
}

void TForm1::mousePressEvent(QMouseEvent* event) {
  ForwardMouse(event, MouseEvent::Kind::Press);
}

// Qt delivers the second press of a double click as this event. QWidget's own handler would pass
// it on to mousePressEvent, and the game would see a plain Press.
void TForm1::mouseDoubleClickEvent(QMouseEvent* event) {
  ForwardMouse(event, MouseEvent::Kind::DoubleClick);
}

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
  ForwardMouse(event, MouseEvent::Kind::Release);
}

// sendEvent delivers at once, so the window has handled both events on return and they can live on
// the stack. The release reports NoButton as held, since Qt gives the state after the event.
void ClickKey(TForm1& form, int key) {
  const Point centre = KeyCentre(key);
  const QPointF at(centre.x, centre.y);
  const QPointF global = form.mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &release);
}

void TForm1::closeEvent(QCloseEvent* event) {
  event->accept();
  // The handset window is the main window: its close ends the program, also
  // while the About window is open.
  QCoreApplication::quit();
}

}  // namespace Unit1
