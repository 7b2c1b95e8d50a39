#include "ui/graphic_controls.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace kestrel {

void GraphicImage::Paint(QPainter& painter) const {
  if (!picture.isNull()) painter.drawImage(geometry.topLeft(), picture);
}

TextCell CellOf(const QFont& font) {
  // The line is the font's ascent and descent together, rounded, and one row
  // more; the baseline lies one row below the ascent rounded. Qt's own line
  // height rounds ascent and descent apart and adds no row: one to three
  // rows short of the dashboard's cells, with the text a row too high.
  const QFontMetricsF metrics(font);
  return {int(std::lround(metrics.ascent() + metrics.descent())) + 1,
          int(std::lround(metrics.ascent())) + 1};
}

void GraphicLabel::SetText(const QString& text) {
  text_ = text;
  const QFontMetrics metrics(font);
  text_width_ = metrics.horizontalAdvance(text_);
  const TextCell cell = CellOf(font);
  baseline_ = cell.baseline;
  if (!auto_size) return;
  // An empty label keeps the size of one space, as the windows measure it.
  const int width = text_.isEmpty() ? metrics.horizontalAdvance(QLatin1Char(' ')) : text_width_;
  geometry.setSize({width, cell.height});
}

void GraphicLabel::Paint(QPainter& painter) const {
  if (!transparent) painter.fillRect(geometry, background);
  if (text_.isEmpty()) return;
  int left = geometry.left();
  if (alignment & Qt::AlignHCenter)
    left += (geometry.width() - text_width_) / 2;
  else if (alignment & Qt::AlignRight)
    left = geometry.right() + 1 - text_width_;
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(QPoint(left, geometry.top() + baseline_), text_);
}

void GraphicLayer::Paint(QPainter& painter, const QRect& dirty) const {
  for (const GraphicControl* control : controls_) {
    if (!control->visible || !control->geometry.intersects(dirty)) continue;
    painter.save();
    painter.setClipRect(control->geometry, Qt::IntersectClip);
    control->Paint(painter);
    painter.restore();
  }
}

GraphicPanel::GraphicPanel(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption) {
  // The window takes every mouse event over its client area itself.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void GraphicPanel::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRegion(event->region());
  const QRect face = rect();
  painter.fillRect(face, palette().button());
  painter.setPen(palette().light().color());
  painter.drawLine(face.topLeft(), face.topRight());
  painter.drawLine(face.topLeft(), face.bottomLeft());
  painter.setPen(palette().dark().color());
  painter.drawLine(face.bottomLeft(), face.bottomRight());
  painter.drawLine(face.topRight(), face.bottomRight());
  painter.setPen(palette().windowText().color());
  painter.drawText(face, Qt::AlignCenter, caption_);
  layer.Paint(painter, event->rect());
}

}  // namespace kestrel
