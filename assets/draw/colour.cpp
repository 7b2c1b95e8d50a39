/*
 * Blends colours as doubles and paints paths pixel by pixel. Shade does the painting: it takes a
 * path's coverage mask, asks a callback for the colour at each covered pixel and blends it in.
 * Fill passes a constant colour, and Stroke fills a path's outline. Intermediate values may leave
 * 0..255, because Channel rounds and clamps on the way out.
 */
#include "assets/draw/colour.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace draw {

// t is not clamped: values outside 0..1 extrapolate past a or b.
Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb a, double k) {
  return {a.r * k, a.g * k, a.b * k};
}

double Clamp01(double t) {
  return t < 0 ? 0 : (t > 1 ? 1 : t);
}

// Swapped edges give a falling step: SmoothStep(140, 20, 80) is 0.5. Equal edges would divide by
// zero.
double SmoothStep(double e0, double e1, double x) {
  const double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

int Channel(double v) {
  const long r = std::lround(v);
  return r < 0 ? 0 : (r > 255 ? 255 : static_cast<int>(r));
}

QColor ToColor(Rgb c, int alpha) {
  return QColor(Channel(c.r), Channel(c.g), Channel(c.b), alpha);
}

Rgb Ramp(const std::vector<Rgb>& stops, double t) {
  t = Clamp01(t) * static_cast<double>(stops.size() - 1);
  // Needs at least two stops. The cap keeps t = 1 in the last segment, so stops[i + 1] exists.
  const auto i = std::min(static_cast<std::size_t>(t), stops.size() - 2);
  return Mix(stops[i], stops[i + 1], t - static_cast<double>(i));
}

QImage Canvas(int width, int height, QColor ground) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(ground);
  return image;
}

QImage Coverage(const QPainterPath& path, QSize size) {
  QImage mask(size, QImage::Format_Grayscale8);
  mask.fill(0);
  QPainter p(&mask);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(path, Qt::white);
  return mask;
}

void Shade(QImage& dst, const QPainterPath& path, const std::function<Rgb(double, double)>& colour,
           double opacity) {
  const QImage mask = Coverage(path, dst.size());
  const QRect box =
      path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(dst.rect());
  for (int y = box.top(); y <= box.bottom(); ++y) {
    const uchar* m = mask.constScanLine(y);
    auto* row = reinterpret_cast<QRgb*>(dst.scanLine(y));
    for (int x = box.left(); x <= box.right(); ++x) {
      if (m[x] == 0) continue;
      const double a = m[x] / 255.0 * opacity;
      const Rgb c = colour(x + 0.5, y + 0.5);
      const QRgb d = row[x];
      // Writes full alpha, so the premultiplied format needs no further scaling; the old alpha is
      // ignored.
      row[x] = qRgb(Channel(c.r * a + qRed(d) * (1 - a)), Channel(c.g * a + qGreen(d) * (1 - a)),
                    Channel(c.b * a + qBlue(d) * (1 - a)));
    }
  }
}

void Fill(QImage& dst, const QPainterPath& path, Rgb colour, double opacity) {
  Shade(
      dst, path, [colour](double, double) { return colour; }, opacity);
}

QPainterPath Outline(const QPainterPath& path, double width) {
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setJoinStyle(Qt::RoundJoin);
  stroker.setCapStyle(Qt::RoundCap);
  return stroker.createStroke(path);
}

void Stroke(QImage& dst, const QPainterPath& path, double width, Rgb colour, double opacity) {
  Fill(dst, Outline(path, width), colour, opacity);
}

}  // namespace draw
