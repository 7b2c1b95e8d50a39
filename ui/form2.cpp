#include "ui/form2.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>

#include <cmath>
#include <stdexcept>
#include <string>

#include "ui/fonts.h"
#include "ui/layout.h"

#ifndef KESTREL_FORUM_ADDRESS
#error "KESTREL_FORUM_ADDRESS must give the forum page's address"
#endif

namespace Unit2 {
namespace {

constexpr double kDesignDpi = 96;
constexpr int kWindowFontHeight = Unit1::kForm2Window.font.size;

// The height of "0" in a font, as the layout measures text.
int ZeroHeight(const QFont& font) {
  return QFontMetrics(font).height();
}

int MulDiv(int value, int numerator, int denominator) {
  return int(std::lround(double(value) * numerator / denominator));
}

double PrimaryDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInchY() : kDesignDpi;
}

}  // namespace

QString ForumAddress() {
  return QStringLiteral(KESTREL_FORUM_ADDRESS);
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (click && on_click) on_click();
}

TForm2::TForm2(QWidget* parent) : TForm2(PrimaryDpi(), parent) {}

TForm2::TForm2(double logical_dpi, QWidget* parent)
    : QWidget(parent), Label1(this), Label2(this), Button1(this), Label3(this), Label4(this) {
  // The window font follows the screen's resolution first; if the text then
  // measures otherwise than at the design resolution, the whole layout
  // follows by the same ratio. The reference is the substitute font's own
  // height at 96 dpi, so nothing moves on a 96-dpi screen.
  const int designed = ZeroHeight(kestrel::SansFont(kWindowFontHeight));
  const int screen_font =
      std::max(1, int(std::lround(kWindowFontHeight * logical_dpi / kDesignDpi)));
  const int measured = ZeroHeight(kestrel::SansFont(screen_font));
  if (designed > 0 && measured > 0 && measured != designed) {
    scale_numerator_ = measured;
    scale_denominator_ = designed;
  }

  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(Scaled(Unit1::kForm2Window.client_width), Scaled(Unit1::kForm2Window.client_height));
  move(Unit1::kForm2Window.left, Unit1::kForm2Window.top);
  setFont(ScaledFont(kWindowFontHeight));
  // Only the handset window's close ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);

  for (const Unit1::ControlLayout& control : Unit1::kForm2Controls) {
    if (control.kind == Unit1::ControlKind::Button) {
      QPushButton& button = ButtonNamed(control.name);
      button.setGeometry(Scaled(kestrel::ToQRect(control.rect)));
      continue;
    }
    auto [label, text] = LabelNamed(control.name);
    if (!control.colour.window_text) {
      QPalette palette = label.palette();
      palette.setColor(QPalette::WindowText,
                       kestrel::ColourOf(control.colour, palette.color(QPalette::WindowText)));
      label.setPalette(palette);
    }
    PlaceLabel(label, {control.rect.left, control.rect.top},
               kestrel::FontOf(control.font, Scaled(control.font.size)), text);
  }
  Button1.setText(QStringLiteral("OK"));
  Button1.setFocusPolicy(Qt::StrongFocus);
  QObject::connect(&Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  Label4.setCursor(Qt::PointingHandCursor);
  Label4.on_click = [this] { Label4Click(); };
}

std::pair<QLabel&, QString> TForm2::LabelNamed(std::string_view name) {
  if (name == "Label1") return {Label1, QStringLiteral("Torvane Race Demo-program")};
  if (name == "Label2") return {Label2, QStringLiteral("Kestrel's Java Game Project")};
  if (name == "Label3") return {Label3, QStringLiteral("Programmer: Halvard")};
  if (name == "Label4") return {Label4, ForumAddress()};
  throw std::logic_error("the About window has no label " + std::string(name));
}

QPushButton& TForm2::ButtonNamed(std::string_view name) {
  if (name == "Button1") return Button1;
  throw std::logic_error("the About window has no button " + std::string(name));
}

int TForm2::Scaled(int value) const {
  return MulDiv(value, scale_numerator_, scale_denominator_);
}

QRect TForm2::Scaled(QRect rect) const {
  return {Scaled(rect.left()), Scaled(rect.top()), Scaled(rect.width()), Scaled(rect.height())};
}

QFont TForm2::ScaledFont(int height, bool bold) const {
  return kestrel::SansFont(Scaled(height), bold);
}

void TForm2::PlaceLabel(QLabel& label, QPoint at, const QFont& font, const QString& text) {
  label.setFont(font);
  label.setText(text);
  label.setTextFormat(Qt::PlainText);
  label.setFocusPolicy(Qt::NoFocus);
  label.setAutoFillBackground(true);
  // Sized to its text, keeping its left edge.
  label.move(Scaled(at.x()), Scaled(at.y()));
  label.adjustSize();
}

void TForm2::ShowInFront() {
  // A window manager may have minimised it, whatever its frame offers.
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void TForm2::Button1Click() {
  close();
}

void TForm2::Label4Click() {
  // A failed open is not reported: the window just stays as it is.
  QDesktopServices::openUrl(QUrl(ForumAddress()));
}

void TForm2::closeEvent(QCloseEvent* event) {
  // Kept for the next showing, at the same place.
  hide();
  event->ignore();
}

}  // namespace Unit2
