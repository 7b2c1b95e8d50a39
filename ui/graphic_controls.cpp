#include "ui/graphic_controls.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace kestrel {

void GraphicImage::Paint(QPainter& painter) const {
  if (!picture.isNull()) painter.drawImage(geometry.topLeft(), picture);
}

void GraphicLabel::SetText(const QString& text) {
  text_ = text;
  if (!auto_size) return;
  const QFontMetrics metrics(font);
  geometry.setSize({metrics.horizontalAdvance(text_), metrics.height()});
}

void GraphicLabel::Paint(QPainter& painter) const {
  if (!transparent) painter.fillRect(geometry, background);
  if (text_.isEmpty()) return;
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(geometry, Qt::TextSingleLine | Qt::AlignTop | alignment, text_);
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
