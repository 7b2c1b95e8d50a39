#include "assets/draw/contact_sheet.h"

#include <QPainter>
#include <QPolygonF>

#include "assets/draw/glyphs.h"
#include "assets/draw/handset.h"
#include "game/keypad.h"

namespace draw {
namespace {

QImage DropColour(const QImage& picture, QRgb colour) {
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) {
      if ((out.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) out.setPixel(x, y, 0);
    }
  }
  return out;
}

QImage DropBottomLeft(const QImage& picture) {
  return DropColour(picture, picture.pixel(0, picture.height() - 1));
}

QImage Zoom(const QImage& picture, int k) {
  return picture.scaled(picture.width() * k, picture.height() * k, Qt::IgnoreAspectRatio,
                        Qt::FastTransformation);
}

}  // namespace

QImage ContactSheet(const QImage& handset, const std::array<QImage, 6>& lit,
                    const std::array<QImage, 3>& cars, const QImage& backdrop) {
  QImage sheet(1140, 500, QImage::Format_ARGB32);
  sheet.fill(ToColor(kWindowColour));
  QPainter p(&sheet);
  const QImage handset_shown = DropColour(handset.copy(0, 0, 205, 481), qRgb(255, 255, 255));
  p.drawImage(10, 10, handset_shown);

  // Lit keys in place; the pictures of keys in neighbouring rows overlap, so
  // each phone shows only keys whose pictures do not.
  auto show_lit = [&](int left, int key) {
    const Unit1::ControlRect& r = Unit1::kLitPictureRect[key - 1];
    p.drawImage(left + r.left, 10 + r.top, DropBottomLeft(lit[key - 1]));
  };
  p.drawImage(225, 10, handset_shown);
  for (int key : {1, 3, 5}) show_lit(225, key);

  // The screen as the game shows it at start: backdrop under the dashboard,
  // road below, the car on it.
  const int sx = 440;
  p.drawImage(sx, 10, handset_shown);
  p.fillRect(QRect(sx + 40, 10 + 112, 128, 128), QColor(0, 160, 0));
  QPolygonF road;
  road << QPointF(sx + 40 + 58, 10 + 180) << QPointF(sx + 40 + 70, 10 + 180)
       << QPointF(sx + 40 + 118, 10 + 240) << QPointF(sx + 40 + 10, 10 + 240);
  p.setBrush(QColor(128, 128, 128));
  p.setPen(Qt::NoPen);
  p.drawPolygon(road);
  p.drawImage(QPoint(sx + 40, 10 + 112), backdrop, QRect(0, 32, 128, 68));
  p.setPen(Qt::red);
  p.setFont(ReviewFont(16));
  p.drawText(sx + 40 + 9, 10 + 112 + 8 + 15, "3");
  p.setPen(Qt::yellow);
  p.setFont(ReviewFont(15));
  p.drawText(sx + 40 + 8, 10 + 112 + 25 + 14, "187 km/h");
  p.setPen(Qt::red);
  p.setFont(ReviewFont(13));
  p.drawText(sx + 40 + 8, 10 + 112 + 43 + 12, "8750");
  p.setPen(Qt::yellow);
  p.setFont(ReviewFont(11));
  p.drawText(QRect(sx + 40 + 40, 10 + 112 + 8, 49, 13), Qt::AlignCenter, "12:34");
  p.fillRect(QRect(sx + 40 + 103, 10 + 112 + 10, 17, 49), QColor(230, 230, 230));
  p.fillRect(QRect(sx + 40 + 105, 10 + 112 + 40, 13, 17), QColor(6, 176, 37));
  p.drawImage(sx + 72, 10 + 192, DropBottomLeft(cars[0]).copy(0, 0, 64, 40));
  for (int key : {2, 4, 6}) show_lit(sx, key);

  // Cars at 1:1 on the window colour and on the road, then enlarged.
  const int cx = 660;
  for (int i = 0; i < 3; ++i) {
    const QImage car = DropBottomLeft(cars[i]).copy(0, 0, 64, 40);
    p.drawImage(cx + i * 70, 10, car);
    p.fillRect(QRect(cx + i * 70, 56, 64, 40), QColor(128, 128, 128));
    p.drawImage(cx + i * 70, 56, car);
    p.fillRect(QRect(cx, 106 + i * 126, 192, 120), QColor(128, 128, 128));
    p.drawImage(cx, 106 + i * 126, Zoom(car, 3));
  }

  // Backdrop with the part that is ever seen marked, and the start window
  // enlarged.
  const int bx = 870, by = 10;
  p.drawImage(bx, by, backdrop);
  p.setPen(QColor(255, 255, 255));
  p.setBrush(Qt::NoBrush);
  p.drawRect(bx, by + 32, 127, 87);
  p.drawImage(bx, by + 140, Zoom(backdrop.copy(0, 32, 128, 68), 2));
  p.end();
  return sheet;
}

}  // namespace draw
