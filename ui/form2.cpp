#include "ui/form2.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>

#include <cmath>

#include "ui/fonts.h"

#ifndef KESTREL_FORUM_HOST
#error "KESTREL_FORUM_HOST must name the forum's host"
#endif

namespace Unit2 {
namespace {

constexpr double kDesignDpi = 96;
constexpr int kWindowFontHeight = 11;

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
  return QStringLiteral("http://") + QStringLiteral(KESTREL_FORUM_HOST) +
         QStringLiteral("/index.php?showforum=71");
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
  setFixedSize(Scaled(254), Scaled(92));
  move(190, 155);
  setFont(ScaledFont(kWindowFontHeight));
  // Only the handset window's close ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);

  PlaceLabel(Label1, {16, 48}, ScaledFont(13, true), QStringLiteral("Torvane Race Demo-program"));
  PlaceLabel(Label2, {8, 8}, ScaledFont(16, true), QStringLiteral("Kestrel's Java Game Project"));
  Button1.setGeometry(Scaled(QRect(184, 72, 65, 17)));
  Button1.setText(QStringLiteral("OK"));
  Button1.setFocusPolicy(Qt::StrongFocus);
  QObject::connect(&Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  PlaceLabel(Label3, {8, 72}, ScaledFont(kWindowFontHeight), QStringLiteral("Programmer: Halvard"));

  QFont link = ScaledFont(kWindowFontHeight);
  link.setUnderline(true);
  QPalette link_palette = Label4.palette();
  link_palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
  Label4.setPalette(link_palette);
  Label4.setCursor(Qt::PointingHandCursor);
  PlaceLabel(Label4, {24, 32}, link, ForumAddress());
  Label4.on_click = [this] { Label4Click(); };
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
