#pragma once
// The About window: credits and a link to the project's forum. Closing it
// only hides it; it lives as long as the program.

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <string_view>
#include <utility>

namespace Unit2 {

// The forum page: both the link's caption and the address it opens.
QString ForumAddress();

// A label that reports a left click released over it.
class ClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> on_click;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

class TForm2 : public QWidget {
 public:
  // Laid out for the primary screen's resolution.
  explicit TForm2(QWidget* parent = nullptr);
  // Laid out for a screen of `logical_dpi` pixels per inch.
  explicit TForm2(double logical_dpi, QWidget* parent = nullptr);

  // Shows the window, or only brings it to the front if already shown.
  void ShowInFront();
  void Button1Click();
  void Label4Click();

  // The layout is designed at 96 pixels per inch; on other screens every
  // position, size and font is multiplied by this.
  double Scale() const { return double(scale_numerator_) / scale_denominator_; }

  QLabel Label1;
  QLabel Label2;
  QPushButton Button1;
  QLabel Label3;
  ClickLabel Label4;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  int Scaled(int value) const;
  QRect Scaled(QRect rect) const;
  QFont ScaledFont(int height, bool bold = false) const;
  // The controls by their names in the About window's layout; a label with
  // its text.
  std::pair<QLabel&, QString> LabelNamed(std::string_view name);
  QPushButton& ButtonNamed(std::string_view name);
  void PlaceLabel(QLabel& label, QPoint at, const QFont& font, const QString& text);

  int scale_numerator_ = 1;
  int scale_denominator_ = 1;
};

}  // namespace Unit2
