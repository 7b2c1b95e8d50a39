/*
 * Presents the state of a game in a fixed-size Qt window and passes mouse events and timer ticks
 * back to the game. In a live window RunEvent gives each event to the game and the resulting
 * display to Show; a replaying window gets its content through ShowFrame instead. Both paths meet
 * in ShowControls, which compares the display with what the controls hold and gathers changed
 * areas in pending_window_ and pending_panel_. The single-shot frame timer then lets Refresh hand
 * those areas to Qt together. A changed road is only noted at that point; paintEvent draws it into
 * the canvas that Image1 reads.
 */
#include "ui/form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cassert>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "assets/pictures.h"
#include "game/layout.h"
#include "game/timers.h"
#include "road/scene.h"
#include "ui/fonts.h"
#include "ui/form2.h"
#include "ui/layout.h"
#include "ui/pictures.h"

namespace Unit1 {
namespace {

using kestrel::GraphicControl;
using kestrel::GraphicImage;
using kestrel::GraphicLabel;

// Changes that arrive while the frame timer runs share one repaint, so the timer leads to about 62
// repaints a second at most (1000 / 16 = 62.5).
constexpr int kFramePeriodMs = 16;

QImage Picture(const char* resource) {
  return kestrel::LoadTransparentPicture(QString::fromLatin1(resource));
}

// Sets both fields without asking for a repaint, which is enough while the window is being built;
// later changes of visibility go through ShowVisible.
void ShowPicture(GraphicImage& image, QImage picture, bool visible) {
  image.picture = std::move(picture);
  image.visible = visible;
}

// The size goes along with the pointer because a string_view need not end in a zero byte.
QString ToQString(const Text& text) {
  const std::string_view view = text.View();
  return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

// What every control shows as the window is created.
const Display kCreated;

}  // namespace

// The shared constructor leaves the timers disabled. The callbacks are set before Show, because
// Show enables the timers the game has switched on. Each callback keeps its own copy of the
// timer's id, as the loop variable is gone by the time it runs.
TForm1::TForm1(QWidget* parent) : TForm1(false, parent) {
  for (const TimerInfo& timer : kTimers)
    Timer(timer.timer).SetCallback([this, id = timer.timer] { RunEvent(PainterOf(id), id); });
  Show(game().display, Painter::FormCreate);
  for (const TimerInfo& timer : kTimers) Timer(timer.timer).SetResting(!game_.HasWork(timer.timer));
  // The window first shows with the first frame, not a refresh later.
  frame_timer_.stop();
  // Stopping the timer first loses nothing: Refresh starts it again if refresh_ still has
  // something pending.
  Refresh();
}

// Here the timers get no callbacks and stay disabled, and ForwardMouse drops clicks, so the game
// never advances by itself.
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
  // Only a title and a close button are asked for. Qt does not by default count a Qt::Tool window
  // among those whose closing ends the program, so it is the quit in closeEvent that does so.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Kestrel's JavaGame"));
  setFixedSize(kForm1Window.client_width, kForm1Window.client_height);
  move(kForm1Window.left, kForm1Window.top);
  setFont(kestrel::FontOf(kForm1Window.font));
  // Every pixel is painted by the window itself, from the button-face colour up.
  setAttribute(Qt::WA_OpaquePaintEvent);

  // Every start of this timer first checks that it is not running, so a steady stream of changes
  // cannot keep pushing the frame back.
  frame_timer_.setSingleShot(true);
  frame_timer_.setInterval(kFramePeriodMs);
  QObject::connect(&frame_timer_, &QTimer::timeout, this, [this] { Refresh(); });

  CreateControls();
  for (const TimerInfo& timer : kTimers) Timer(timer.timer).SetEnabled(false);
}

TForm1::~TForm1() = default;

// Places the controls by name, then fills them from kCreated. ShowControls later compares against
// these values, so a control that starts out different from the display is corrected by the first
// Show or ShowFrame.
void TForm1::CreateControls() {
  // Every control's place, font and colour, and the stacking of the
  // images and labels of each container, from the handset's layout.
  for (const ControlLayout& control : kForm1Controls) {
    kestrel::GraphicLayer& layer = control.container == Container::Panel1 ? Panel1.layer : layer_;
    const QRect rect = kestrel::ToQRect(control.rect);
    // A name is tried as an image, then as a label, and last as a widget, where an unknown one
    // throws. A mistake in the layout table therefore shows as soon as a window is created.
    if (GraphicImage* image = ImageNamed(control.name)) {
      image->geometry = rect;
      layer.Add(*image);
    } else if (GraphicLabel* label = LabelNamed(control.name)) {
      label->geometry = rect;
      label->auto_size = control.sizing == Sizing::ToText;
      label->font = kestrel::FontOf(control.font);
      label->colour = kestrel::ColourOf(control.colour, palette().color(QPalette::WindowText));
      layer.Add(*label);
    } else {
      WidgetNamed(control.name).setGeometry(rect);
    }
  }

  Image5.picture = Picture(kestrel::pictures::kHandset);
  // The road view shows the window's road canvas itself, without a copy.
  Image1.picture = QImage(reinterpret_cast<const uchar*>(road_canvas_.Bits()), RoadCanvas::kSize,
                          RoadCanvas::kSize, RoadCanvas::kSize * 4, QImage::Format_RGB32);

  // ShowControls does not touch Label4, so the text and background given here stay.
  Label4.transparent = false;
  Label4.background = palette().color(QPalette::Button);
  Label4.SetText(QString::fromUtf8("Расстояние (м)"));
  Label5.SetText(ToQString(kCreated.Label5));

  ShowPicture(Image4, Picture(kestrel::pictures::kCarRight), kCreated.Image4_Visible);
  ShowPicture(Image3, Picture(kestrel::pictures::kCarLeft), kCreated.Image3_Visible);
  ShowPicture(Image2, Picture(kestrel::pictures::kCarStraight), kCreated.Image2_Visible);
  // Keys count from 1. The keys array is indexed by that number, while lit starts at 0: key 1 is
  // keys[1] but lit[0].
  for (int key = 1; key <= kKeyCount; ++key) {
    // A hot area has no picture.
    HotArea(key).enabled = kCreated.keys[key];
    ShowPicture(LitPicture(key), Picture(kestrel::pictures::LitKey(key)), kCreated.lit[key - 1]);
  }

  Edit4.setText(ToQString(kCreated.Edit4));
  Button1.setText(QStringLiteral("About"));
  Button1.setFocusPolicy(Qt::StrongFocus);
  QObject::connect(&Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  setTabOrder(&Edit4, &Button1);

  // The dashboard.
  Image18.geometry.moveTop(kCreated.Image18_Top);
  Image18.picture = kestrel::LoadJpegPicture(QString::fromLatin1(kestrel::pictures::kBackdrop));
  Label8.SetText(ToQString(kCreated.Label8));
  Label7.SetText(ToQString(kCreated.Label7));
  Label2.SetText(ToQString(kCreated.Label2));
  Label1.alignment = Qt::AlignHCenter;
  Label1.SetText(ToQString(kCreated.Label1));
  Label6.SetText(ToQString(kCreated.Label6));

  ProgressBar1.setOrientation(Qt::Vertical);
  ProgressBar1.setRange(0, kHeatLimit);
  ProgressBar1.setValue(kCreated.ProgressBar1_Position);
  ProgressBar1.setTextVisible(false);
  // The bar lets mouse events through to what lies beneath it instead of taking them itself.
  ProgressBar1.setAttribute(Qt::WA_TransparentForMouseEvents);
  // A chunk height of 5 pixels with a margin of 1 splits the bar into separate blocks, and the
  // palette roles keep its colours in step with the desktop's.
  ProgressBar1.setStyleSheet(QStringLiteral(
      "QProgressBar { border: 1px solid palette(dark); background: palette(button); }"
      "QProgressBar::chunk { background: palette(highlight); height: 5px; margin: 1px; }"));
}

GraphicImage* TForm1::ImageNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, GraphicImage TForm1::*> kImages[] = {
      {"Image1", &TForm1::Image1},   {"Image2", &TForm1::Image2},   {"Image3", &TForm1::Image3},
      {"Image4", &TForm1::Image4},   {"Image5", &TForm1::Image5},   {"Image6", &TForm1::Image6},
      {"Image7", &TForm1::Image7},   {"Image8", &TForm1::Image8},   {"Image9", &TForm1::Image9},
      {"Image10", &TForm1::Image10}, {"Image11", &TForm1::Image11}, {"Image12", &TForm1::Image12},
      {"Image13", &TForm1::Image13}, {"Image14", &TForm1::Image14}, {"Image15", &TForm1::Image15},
      {"Image16", &TForm1::Image16}, {"Image17", &TForm1::Image17}, {"Image18", &TForm1::Image18},
  };
  for (const auto& [image_name, member] : kImages)
    if (image_name == name) return &(this->*member);
  return nullptr;
}

// A label missing from this table, as Label3 is, would be looked up as a widget next and throw
// there.
GraphicLabel* TForm1::LabelNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, GraphicLabel TForm1::*> kLabels[] = {
      {"Label1", &TForm1::Label1}, {"Label2", &TForm1::Label2}, {"Label4", &TForm1::Label4},
      {"Label5", &TForm1::Label5}, {"Label6", &TForm1::Label6}, {"Label7", &TForm1::Label7},
      {"Label8", &TForm1::Label8},
  };
  for (const auto& [label_name, member] : kLabels)
    if (label_name == name) return &(this->*member);
  return nullptr;
}

// Unlike the two tables above, this one holds addresses inside this particular window, so it
// cannot be static.
QWidget& TForm1::WidgetNamed(std::string_view name) {
  const std::pair<std::string_view, QWidget*> widgets[] = {{"Panel1", &Panel1},
                                                           {"Edit4", &Edit4},
                                                           {"Button1", &Button1},
                                                           {"ProgressBar1", &ProgressBar1}};
  for (const auto& [widget_name, widget] : widgets)
    if (widget_name == name) return *widget;
  throw std::logic_error("the handset window has no control " + std::string(name));
}

// An event is a TimerId for a tick or a MouseEvent for the mouse. The game runs first because Show
// reads the display it leaves behind. Which timers have work is asked again after every event,
// since handling one can change the answer for all of them.
template <typename Event>
void TForm1::RunEvent(Painter painter, const Event& event) {
  game_.Run(event);
  Show(game().display, painter);
  for (const TimerInfo& timer : kTimers) Timer(timer.timer).SetResting(!game_.HasWork(timer.timer));
}

void TForm1::Button1Click() {
  // Until an About window has been set, the button does nothing.
  if (about_window_) about_window_->ShowInFront();
}

// The enum value is the array index, so TimerId must count from 0 in the order of this table.
kestrel::PreciseTimer& TForm1::Timer(TimerId timer) {
  static constexpr kestrel::PreciseTimer TForm1::*kTimerMember[kTimerCount] = {
      &TForm1::Timer1, &TForm1::Timer2, &TForm1::Timer3, &TForm1::Timer4, &TForm1::Timer5};
  return this->*kTimerMember[static_cast<int>(timer)];
}

// The image numbers follow no even step (key 3 is Image8, key 4 is Image12), hence a table. With
// NDEBUG defined the assert is gone, and a key outside 1 to 6 would read past the table, so
// callers must keep to the range.
GraphicImage& TForm1::LitPicture(int key) {
  assert(IsKey(key) && "key 1 to 6");
  static constexpr GraphicImage TForm1::*kLit[kKeyCount] = {&TForm1::Image6,  &TForm1::Image7,
                                                            &TForm1::Image8,  &TForm1::Image12,
                                                            &TForm1::Image14, &TForm1::Image16};
  return this->*kLit[key - 1];
}

GraphicImage& TForm1::HotArea(int key) {
  assert(IsKey(key) && "key 1 to 6");
  static constexpr GraphicImage TForm1::*kHot[kKeyCount] = {&TForm1::Image9,  &TForm1::Image10,
                                                            &TForm1::Image11, &TForm1::Image13,
                                                            &TForm1::Image15, &TForm1::Image17};
  return this->*kHot[key - 1];
}

// The lit keys come from refresh_ rather than from the display, because Refresh later hides those
// that refresh_ reports as darkened.
void TForm1::Show(const Display& display, Painter painter) {
  refresh_.AfterEvent(display, painter);
  ShowControls(display, refresh_.LitShown());
  // A change of the road alone marks no area in ShowControls, so the timer has to be started here
  // for it.
  if (refresh_.Pending() && !frame_timer_.isActive()) frame_timer_.start();
  if (!replay_)
    for (const TimerInfo& timer : kTimers)
      Timer(timer.timer).SetEnabled(display.TimerOn(timer.timer));
}

// The caller supplies the road and the lit keys directly, without going through
// refresh_.AfterEvent. A road equal to the one on screen is neither drawn nor repainted again.
void TForm1::ShowFrame(const Display& display, const RoadFrame& road,
                       const std::array<bool, kKeyCount>& lit) {
  assert(replay_ && "only a replaying window is handed its frames");
  ShowControls(display, lit);
  if (!(road == road_on_screen_)) {
    road_on_screen_ = road;
    road_stale_ = true;
    pending_window_ += QRegion(Image1.geometry).subtracted(Panel1.geometry());
  }
  // Already a refresh's frame: it goes to the screen now.
  frame_timer_.stop();
  Refresh();
}

void TForm1::ShowControls(const Display& display, const std::array<bool, kKeyCount>& lit) {
  ShowText(Label1, true, display.Label1);
  ShowText(Label2, true, display.Label2);
  ShowText(Label5, false, display.Label5);
  ShowText(Label6, true, display.Label6);
  ShowText(Label7, true, display.Label7);
  ShowText(Label8, true, display.Label8);
  // Edit4 is a widget and repaints itself, so it needs no RepaintLater.
  if (const QString edit = ToQString(display.Edit4); Edit4.text() != edit) Edit4.setText(edit);
  ShowVisible(Label6, display.Label6_Visible);
  ShowVisible(Image2, display.Image2_Visible);
  ShowVisible(Image3, display.Image3_Visible);
  ShowVisible(Image4, display.Image4_Visible);
  for (int key = 1; key <= kKeyCount; ++key) {
    ShowVisible(LitPicture(key), lit[key - 1]);
    // A hot area has no picture: its enabled state shows nowhere.
    HotArea(key).enabled = display.keys[key];
  }
  // Both the old and the new place need painting: a move from top 10 to top 13 repaints the
  // picture's height plus 3 rows, in the panel's coordinates.
  if (Image18.geometry.top() != display.Image18_Top) {
    const QRect before = Image18.geometry;
    Image18.geometry.moveTop(display.Image18_Top);
    RepaintLater(Panel1, before.united(Image18.geometry));
  }
  // QProgressBar ignores a value outside its range; the bar shows the nearer end.
  ProgressBar1.setValue(
      std::clamp(display.ProgressBar1_Position, ProgressBar1.minimum(), ProgressBar1.maximum()));
}

// The old rectangle is saved before SetText because a label sized to its text may shrink. If it
// goes from 40 to 30 pixels wide, the union still covers the 10 pixels it leaves.
void TForm1::ShowText(GraphicLabel& label, bool on_panel, const Text& text) {
  const QString qtext = ToQString(text);
  if (label.Text() == qtext) return;
  const QRect before = label.geometry;
  label.SetText(qtext);
  RepaintLater(on_panel ? static_cast<QWidget&>(Panel1) : *this, before.united(label.geometry));
}

// Of the controls passed here, Label6 alone is treated as lying on Panel1. Another panel control
// would have to join this test, or its area would be marked in the wrong widget.
void TForm1::ShowVisible(GraphicControl& control, bool visible) {
  if (control.visible == visible) return;
  control.visible = visible;
  RepaintLater(&control == &Label6 ? static_cast<QWidget&>(Panel1) : *this, control.geometry);
}

// The area is in the container's own coordinates, which is why the two regions are kept apart. Any
// container other than Panel1 counts as the window.
void TForm1::RepaintLater(QWidget& container, const QRect& area) {
  (&container == &Panel1 ? pending_panel_ : pending_window_) += area;
  if (!frame_timer_.isActive()) frame_timer_.start();
}

void TForm1::Refresh() {
  const DisplayRefresh::Shown shown = refresh_.Refresh();
  // This runs before the regions are handed on below, so the darkened keys belong to the same
  // repaint.
  for (int key = 1; key <= kKeyCount; ++key)
    if (shown.darkened[key - 1]) ShowVisible(LitPicture(key), false);
  if (shown.frame) {
    road_on_screen_ = *shown.frame;
    road_stale_ = true;
    // The dashboard panel always covers the canvas's upper rows; repainting
    // them would only repaint the panel for nothing.
    pending_window_ += QRegion(Image1.geometry).subtracted(Panel1.geometry());
  }
  // update only schedules the painting and Qt keeps the region itself, so the pending regions can
  // be emptied straight afterwards.
  if (!pending_window_.isEmpty()) update(pending_window_);
  if (!pending_panel_.isEmpty()) Panel1.update(pending_panel_);
  pending_window_ = {};
  pending_panel_ = {};
  if (refresh_.Pending() && !frame_timer_.isActive()) frame_timer_.start();
}

void TForm1::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRegion(event->region());
  // With WA_OpaquePaintEvent Qt does not clear the area first, so this fill must come before
  // everything else drawn here.
  painter.fillRect(event->rect(), palette().color(QPalette::Button));
  // The canvas must be up to date before layer_.Paint, since Image1's picture reads its pixels in
  // place. Several road frames arriving between two paints cost a single drawing, of the latest
  // one.
  if (road_stale_) {
    PaintRoad(road_on_screen_, road_canvas_);
    road_stale_ = false;
  }
  layer_.Paint(painter, event->rect());
  // Counts each paint that touches the road view's rectangle, even if the road itself has not
  // changed.
  if (event->region().intersects(Image1.geometry)) ++road_frames_painted_;
}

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
    // Other buttons, such as the side buttons of a mouse, never reach the game.
    default:
      return;
  }
  // toPoint rounds to the nearest pixel, so 10.6 becomes 11.
  const QPoint at = event->position().toPoint();
  RunEvent(Painter::Mouse, MouseEvent{kind, button, at.x(), at.y()});
}

void TForm1::mousePressEvent(QMouseEvent* event) {
  ForwardMouse(event, MouseEvent::Kind::Press);
}

// Qt reports the second press of a quick pair as a double click in place of a press, so without
// this handler the game would miss it.
void TForm1::mouseDoubleClickEvent(QMouseEvent* event) {
  ForwardMouse(event, MouseEvent::Kind::DoubleClick);
}

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
  ForwardMouse(event, MouseEvent::Kind::Release);
}

// Sends a press and a release through Qt's own event path. sendEvent returns once the event is
// handled, so a live game has processed both by the end, although the repaint may still be
// waiting. The buttons argument is the state after each event: left held for the press, none for
// the release.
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
