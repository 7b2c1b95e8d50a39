#include "ui/form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <optional>

#include "assets/pictures.h"
#include "game/controls.h"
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
constexpr int kFramePeriodMs = 16;

const QColor kDashRed(255, 0, 0);
const QColor kDashYellow(255, 255, 0);

QRect ToQRect(const KeyRect& rect) {
  return {rect.left, rect.top, rect.width, rect.height};
}

QImage Picture(const char* resource) {
  return kestrel::LoadTransparentPicture(QString::fromLatin1(resource));
}

void PlaceImage(GraphicImage& image, QRect geometry, QImage picture, Control control) {
  image.geometry = geometry;
  image.picture = std::move(picture);
  image.visible = Info(control).visible;
  image.enabled = Info(control).enabled;
}

void PlaceLabel(GraphicLabel& label, QPoint at, QFont font, QColor colour, QString text) {
  label.font = std::move(font);
  label.colour = colour;
  label.geometry.moveTopLeft(at);
  label.SetText(text);
}

QString StartText(Control control) {
  const std::string_view text = Info(control).text;
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent),
      Timer1(std::chrono::milliseconds(Info(TimerId::Timer1).interval_ms), this),
      Timer2(std::chrono::milliseconds(Info(TimerId::Timer2).interval_ms), this),
      Timer3(std::chrono::milliseconds(Info(TimerId::Timer3).interval_ms), this),
      Timer4(std::chrono::milliseconds(Info(TimerId::Timer4).interval_ms), this),
      Timer5(std::chrono::milliseconds(Info(TimerId::Timer5).interval_ms), this),
      Edit4(this),
      Button1(this),
      Panel1(QStringLiteral("Panel1"), this),
      ProgressBar1(&Panel1) {
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Kestrel's JavaGame"));
  setFixedSize(kFormClientWidth, kFormClientHeight);
  move(kWindowPosition);
  setFont(kestrel::WindowFont());
  // Every pixel is painted by the window itself, from the button-face colour up.
  setAttribute(Qt::WA_OpaquePaintEvent);

  frame_timer_.setSingleShot(true);
  frame_timer_.setInterval(kFramePeriodMs);
  QObject::connect(&frame_timer_, &QTimer::timeout, this, [this] { RepaintNow(); });

  CreateControls();
  RunEvent(Painter::FormCreate, [this] { game.FormCreate(*this); });
  // The window first shows with the first frame, not a refresh later.
  frame_timer_.stop();
  RepaintNow();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  for (const auto& [control, graphic] : std::initializer_list<std::pair<Control, GraphicControl*>>{
           {Control::Image2, &Image2},   {Control::Image3, &Image3},   {Control::Image4, &Image4},
           {Control::Image6, &Image6},   {Control::Image7, &Image7},   {Control::Image8, &Image8},
           {Control::Image12, &Image12}, {Control::Image14, &Image14}, {Control::Image16, &Image16},
           {Control::Image9, &Image9},   {Control::Image10, &Image10}, {Control::Image11, &Image11},
           {Control::Image13, &Image13}, {Control::Image15, &Image15}, {Control::Image17, &Image17},
           {Control::Label1, &Label1},   {Control::Label2, &Label2},   {Control::Label5, &Label5},
           {Control::Label6, &Label6},   {Control::Label7, &Label7},   {Control::Label8, &Label8}})
    graphic_[static_cast<int>(control)] = graphic;

  Image5.geometry = {0, 0, 209, 481};
  Image5.picture = Picture(kestrel::pictures::kHandset);
  layer_.Add(Image5);

  // The road view shows the window's road canvas itself, without a copy.
  Image1.geometry = {40, 112, RoadCanvas::kSize, RoadCanvas::kSize};
  Image1.picture = QImage(reinterpret_cast<const uchar*>(road_canvas_.Bits()), RoadCanvas::kSize,
                          RoadCanvas::kSize, RoadCanvas::kSize * 4, QImage::Format_RGB32);
  layer_.Add(Image1);

  Label4.transparent = false;
  Label4.background = palette().color(QPalette::Button);
  PlaceLabel(Label4, {8, 480}, kestrel::WindowFont(), palette().color(QPalette::WindowText),
             QString::fromUtf8("Расстояние (м)"));
  layer_.Add(Label4);

  PlaceLabel(Label5, {54, 176}, kestrel::HeavySansFont(13), kDashRed, StartText(Control::Label5));
  layer_.Add(Label5);

  const QRect car{72, 192, 64, 40};
  PlaceImage(Image4, car, Picture(kestrel::pictures::kCarRight), Control::Image4);
  layer_.Add(Image4);
  PlaceImage(Image3, car, Picture(kestrel::pictures::kCarLeft), Control::Image3);
  layer_.Add(Image3);
  PlaceImage(Image2, car, Picture(kestrel::pictures::kCarStraight), Control::Image2);
  layer_.Add(Image2);

  for (Control control : kKeypadBottomToTop) {
    auto& image = static_cast<GraphicImage&>(*Graphic(control));
    const int key = KeyOf(control);
    if (control == kHotArea[key - 1])
      PlaceImage(image, ToQRect(kHotAreaRect[key - 1]), QImage(), control);
    else
      PlaceImage(image, ToQRect(kLitPictureRect[key - 1]), Picture(kestrel::pictures::LitKey(key)),
                 control);
    layer_.Add(image);
  }

  Panel1.setGeometry(40, 112, 128, 68);

  Edit4.setGeometry(88, 480, 49, 21);
  Edit4.setText(StartText(Control::Edit4));
  Button1.setGeometry(144, 480, 57, 17);
  Button1.setText(QStringLiteral("About"));
  Button1.setFocusPolicy(Qt::StrongFocus);
  QObject::connect(&Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  setTabOrder(&Edit4, &Button1);

  // The dashboard.
  Image18.geometry = {0, kBackdropTopAtStart, 137, 137};
  Image18.picture = kestrel::LoadJpegPicture(QString::fromLatin1(kestrel::pictures::kBackdrop));
  Panel1.layer.Add(Image18);
  const auto dashboard = [&](GraphicLabel& label, QPoint at, int height, QColor colour,
                             Control control) {
    PlaceLabel(label, at, kestrel::SansFont(height, true), colour, StartText(control));
    Panel1.layer.Add(label);
  };
  dashboard(Label8, {9, 8}, 16, kDashRed, Control::Label8);
  dashboard(Label7, {8, 25}, 15, kDashYellow, Control::Label7);
  dashboard(Label2, {8, 43}, 13, kDashRed, Control::Label2);
  Label1.auto_size = false;
  Label1.alignment = Qt::AlignHCenter;
  Label1.geometry = {40, 8, 49, 13};
  dashboard(Label1, {40, 8}, 11, kDashYellow, Control::Label1);
  dashboard(Label6, {59, 37}, 19, kDashYellow, Control::Label6);

  ProgressBar1.setGeometry(103, 10, 17, 49);
  ProgressBar1.setOrientation(Qt::Vertical);
  ProgressBar1.setRange(0, kHeatLimit);
  ProgressBar1.setValue(kHeatPositionAtStart);
  ProgressBar1.setTextVisible(false);
  ProgressBar1.setAttribute(Qt::WA_TransparentForMouseEvents);
  ProgressBar1.setStyleSheet(QStringLiteral(
      "QProgressBar { border: 1px solid palette(dark); background: palette(button); }"
      "QProgressBar::chunk { background: palette(highlight); height: 5px; margin: 1px; }"));

  for (const TimerInfo& timer : kTimers)
    Timer(timer.timer).SetCallback([this, id = timer.timer] {
      RunEvent(PainterOf(id), [&] { RunTimer(game, *this, id); });
    });
}

template <typename Event>
void TForm1::RunEvent(Painter painter, Event event) {
  painter_ = painter;
  event();
  SettleTimers();
}

void TForm1::SettleTimers() {
  for (const TimerInfo& timer : kTimers)
    Timer(timer.timer).SetResting(!TimerHasWork(game, timer.timer));
}

void TForm1::Button1Click() {
  if (about_window_) about_window_->ShowInFront();
}

kestrel::PreciseTimer& TForm1::Timer(TimerId timer) {
  static constexpr kestrel::PreciseTimer TForm1::*kTimerMember[kTimerCount] = {
      &TForm1::Timer1, &TForm1::Timer2, &TForm1::Timer3, &TForm1::Timer4, &TForm1::Timer5};
  return this->*kTimerMember[static_cast<int>(timer)];
}

void TForm1::SetText(Control control, std::string_view text) {
  const QString qtext = QString::fromUtf8(text.data(), qsizetype(text.size()));
  if (control == Control::Edit4) {
    Edit4.setText(qtext);
    return;
  }
  auto* label = dynamic_cast<GraphicLabel*>(Graphic(control));
  if (!label || label->Text() == qtext) return;
  const QRect before = label->geometry;
  label->SetText(qtext);
  QWidget& container = Info(control).on_panel ? static_cast<QWidget&>(Panel1) : *this;
  RepaintLater(container, before.united(label->geometry));
}

void TForm1::SetVisible(Control control, bool visible) {
  if (control == Control::Edit4) {
    Edit4.setVisible(visible);
    return;
  }
  kestrel::GraphicControl* graphic = Graphic(control);
  if (!graphic || graphic->visible == visible) return;
  graphic->visible = visible;
  QWidget& container = Info(control).on_panel ? static_cast<QWidget&>(Panel1) : *this;
  RepaintLater(container, graphic->geometry);
}

void TForm1::SetEnabled(Control control, bool enabled) {
  if (control == Control::Edit4) {
    Edit4.setEnabled(enabled);
    return;
  }
  // A hot area has no picture: its enabled state shows nowhere.
  if (kestrel::GraphicControl* graphic = Graphic(control)) graphic->enabled = enabled;
}

void TForm1::SetTimerEnabled(TimerId timer, bool enabled) {
  Timer(timer).SetEnabled(enabled);
}

void TForm1::SetBackdropTop(int top) {
  if (Image18.geometry.top() == top) return;
  const QRect before = Image18.geometry;
  Image18.geometry.moveTop(top);
  RepaintLater(Panel1, before.united(Image18.geometry));
}

void TForm1::SetHeatPosition(int position) {
  // QProgressBar ignores a value outside its range; the bar shows the nearer end.
  ProgressBar1.setValue(std::clamp(position, ProgressBar1.minimum(), ProgressBar1.maximum()));
}

void TForm1::RoadCanvasChanged() {
  shown_frames_.Painted(painter_, game.frame);
  if (!frame_timer_.isActive()) frame_timer_.start();
}

void TForm1::RepaintLater(QWidget& container, const QRect& area) {
  (&container == &Panel1 ? pending_panel_ : pending_window_) += area;
  if (!frame_timer_.isActive()) frame_timer_.start();
}

void TForm1::RepaintNow() {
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
}

void TForm1::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.fillRect(event->rect(), palette().color(QPalette::Button));
  if (road_stale_) {
    PaintRoad(road_on_screen_, road_canvas_);
    road_stale_ = false;
  }
  layer_.Paint(painter, event->rect());
  if (event->region().intersects(Image1.geometry)) ++road_frames_painted_;
}

void TForm1::ForwardMouse(QMouseEvent* event, MouseEvent::Kind kind) {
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
  RunEvent(Painter::Mouse, [&] {
    HandleMouse(game, *this, router_, {kind, button, at.x(), at.y()});
  });
}

void TForm1::mousePressEvent(QMouseEvent* event) {
  ForwardMouse(event, MouseEvent::Kind::Press);
}

void TForm1::mouseDoubleClickEvent(QMouseEvent* event) {
  ForwardMouse(event, MouseEvent::Kind::DoubleClick);
}

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
  ForwardMouse(event, MouseEvent::Kind::Release);
}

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
