#pragma once
// Images and labels that are not widgets: their container paints them in
// creation order, each clipped to its own rectangle, so later ones lie on top
// and every real child widget lies above them all.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

class QPainter;

namespace kestrel {

class GraphicControl {
 public:
  virtual ~GraphicControl() = default;
  QRect geometry;
  bool visible = true;
  // Kept for the hot areas, whose enabled state is a key's availability.
  bool enabled = true;

  // Paints in the container's coordinates; the painter is already clipped.
  virtual void Paint(QPainter& painter) const = 0;
};

class GraphicImage : public GraphicControl {
 public:
  // Drawn at its own size from the top-left corner. A null picture draws
  // nothing: the hot areas have none.
  QImage picture;
  void Paint(QPainter& painter) const override;
};

class GraphicLabel : public GraphicControl {
 public:
  QFont font;
  QColor colour;
  // A transparent label draws only its characters; otherwise it fills its
  // rectangle with `background` first.
  bool transparent = true;
  QColor background;
  // Auto-sized labels follow their text, keeping their left edge; a fixed
  // one keeps its width and places the text by `alignment`.
  bool auto_size = true;
  Qt::Alignment alignment = Qt::AlignLeft;

  const QString& Text() const { return text_; }
  // Measures the text with the label's font as it is now.
  void SetText(const QString& text);
  void Paint(QPainter& painter) const override;

 private:
  QString text_;
  int text_width_ = 0;
  int baseline_ = 0;
};

// One line of text in a font, in whole pixels, as the windows' text
// measurement gives it: the cell's height and the baseline's distance from
// the cell's top.
struct TextCell {
  int height;
  int baseline;
};
TextCell CellOf(const QFont& font);

// The graphic controls of one container in creation order.
class GraphicLayer {
 public:
  void Add(GraphicControl& control) { controls_.push_back(&control); }
  void Paint(QPainter& painter, const QRect& dirty) const;

 private:
  std::vector<GraphicControl*> controls_;
};

// A panel: a child widget that clips its own graphic controls. Its face is a
// raised bevel with its caption centred, as the toolkit draws panels.
class GraphicPanel : public QWidget {
 public:
  explicit GraphicPanel(const QString& caption, QWidget* parent = nullptr);
  GraphicLayer layer;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

}  // namespace kestrel
