#pragma once
// Colour arithmetic in doubles, and paths filled per pixel: pictures are
// composed per pixel where QPainter's gradients cannot follow the curved
// keypad rows.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSize>

#include <functional>
#include <vector>

namespace draw {

struct Rgb {
  double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t);
Rgb Scale(Rgb a, double k);
double Clamp01(double t);
double SmoothStep(double e0, double e1, double x);
// Rounded and clamped to 0..255.
int Channel(double v);
QColor ToColor(Rgb c, int alpha = 255);

// A colour ramp over [0, 1] through evenly spaced stops.
Rgb Ramp(const std::vector<Rgb>& stops, double t);

QImage Canvas(int width, int height, QColor ground);

// Antialiased coverage of a path, 0 to 255 per pixel.
QImage Coverage(const QPainterPath& path, QSize size);

// Fills a path with a colour computed per pixel centre, blended by coverage.
void Shade(QImage& dst, const QPainterPath& path, const std::function<Rgb(double, double)>& colour,
           double opacity = 1.0);
void Fill(QImage& dst, const QPainterPath& path, Rgb colour, double opacity = 1.0);

// The outline of a path as a filled shape, with round joins and caps.
QPainterPath Outline(const QPainterPath& path, double width);
void Stroke(QImage& dst, const QPainterPath& path, double width, Rgb colour, double opacity = 1.0);

}  // namespace draw
