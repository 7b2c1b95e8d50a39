/*
 * Draws the application icon from one set of fractions and colour ramps, as pixels and as SVG
 * text. DrawIcon paints an opaque square from back to front and turns the tile's coverage into
 * alpha at the very end; IconSvg writes matching layers and leaves the cutting to a clip path.
 * Both take their outlines from Tile and Falcon, but the figures for glow, shadow and rim are
 * written out in each, so they must be changed in pairs. IconSheet lays finished bitmaps side by
 * side for viewing.
 */
#include "assets/draw/icon.h"

#include <QPainter>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "assets/draw/colour.h"
#include "assets/draw/handset.h"

namespace draw {
namespace {

// The sky of the backdrop from overhead down to the glow at the horizon.
const std::vector<Rgb> kSky = {{22, 12, 46},   {30, 16, 60},   {44, 22, 80},   {64, 28, 98},
                               {104, 40, 112}, {170, 62, 104}, {228, 106, 72}, {252, 160, 84}};
const std::vector<Rgb> kRing = {{236, 238, 242}, {150, 155, 166}, {210, 214, 222}};
const std::vector<Rgb> kFalcon = {{250, 250, 252}, {176, 196, 226}, {120, 138, 170}};
constexpr Rgb kRim{10, 6, 22};

// All measures are fractions of the icon's size, so the bitmaps and the SVG
// share one geometry.
constexpr double kInset = 1.0 / 32;  // room for the rim's antialiasing
constexpr double kCorner = 0.19;
constexpr double kRingCentreY = 0.48;
constexpr double kRingRadius = 0.35;
constexpr double kRingBand = 0.065;
// The falcon's wings span 19 units (FalconMark); inside the ring they keep the
// handset's proportion, alone they fill most of the tile.
constexpr double kFalconInRing = kRingRadius / 11.5;
// At 16 px one unit is 0.71 px, so the wings span 13.4 px.
constexpr double kFalconAlone = 0.84 / 19;
constexpr int kSmallestWithRing = 32;

bool HasRing(int size) {
  return size >= kSmallestWithRing;
}

QPainterPath Tile(double size) {
  QPainterPath tile;
  const double inset = size * kInset;
  tile.addRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), size * kCorner,
                      size * kCorner);
  return tile;
}

// QTransform applies the last call first, so the mark is scaled about its own origin and then
// moved. Alone at 16 px, k is 0.71 and y is 8.71, which puts the box at 3.4 to 12.6, centred on 8.
QPainterPath Falcon(double size, bool ring) {
  const double k = size * (ring ? kFalconInRing : kFalconAlone);
  // The mark's own box runs from -7.5 to 5.5 around its origin; alone it is
  // centred on the tile, in the ring it sits as on the handset.
  const double y = ring ? size * kRingCentreY + 0.5 * k : size / 2 + 1.0 * k;
  return QTransform().translate(size / 2, y).scale(k, k).map(FalconMark());
}

// Gives just the circle's centre line; the caller adds the width of the band.
QPainterPath RingPath(double size) {
  QPainterPath ring;
  ring.addEllipse(QPointF(size / 2, size * kRingCentreY), size * kRingRadius, size * kRingRadius);
  return ring;
}

// Premultiplied ARGB from an opaque drawing and the tile's coverage.
QImage WithAlpha(const QImage& opaque, const QImage& coverage) {
  // Format_ARGB32 holds straight colour, so a half-covered edge pixel keeps its full colour beside
  // an alpha of 128. The loops run over the drawing's size: the coverage must match it with one
  // byte per pixel, and the drawing must have four.
  QImage out(opaque.size(), QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(opaque.constScanLine(y));
    const uchar* a = coverage.constScanLine(y);
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      // Uncovered pixels become zero throughout, so no sky colour stays behind under alpha 0.
      dst[x] = a[x] == 0 ? 0 : qRgba(qRed(src[x]), qGreen(src[x]), qBlue(src[x]), a[x]);
    }
  }
  return out;
}

// At most three decimals, without trailing zeros.
QString Number(double v) {
  // After rounding, the smallest nonzero size is 0.001, which 'g' still prints without an
  // exponent. 0.25 / 0.45 becomes 0.556.
  return QString::number(std::round(v * 1000) / 1000, 'g', 10);
}

// Z goes before each M but the first and once at the end, so every subpath is closed; an open
// outline would gain an edge when stroked.
QString SvgPath(const QPainterPath& path) {
  QString d;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    const QString point = Number(e.x) + ' ' + Number(e.y);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        if (!d.isEmpty()) d += "Z ";
        d += "M" + point + ' ';
        break;
      case QPainterPath::LineToElement:
        d += "L" + point + ' ';
        break;
      case QPainterPath::CurveToElement:
        // Qt stores a cubic as this element and two data elements, control points first and end
        // point last. That is the order C expects, so the data points follow without a letter.
        d += "C" + point + ' ';
        break;
      case QPainterPath::CurveToDataElement:
        d += point + ' ';
        break;
    }
  }
  return d + 'Z';
}

QString SvgColour(Rgb c) {
  return QString::asprintf("#%02x%02x%02x", Channel(c.r), Channel(c.g), Channel(c.b));
}

QString SvgStops(const std::vector<Rgb>& ramp, double from, double to) {
  QString stops;
  for (std::size_t i = 0; i < ramp.size(); ++i) {
    // Spaces the stops evenly, the first at from and the last at to: three colours over 0 to 1
    // land at 0, 0.5 and 1. The ramp needs two colours or more, or the divisor is zero.
    const double t = static_cast<double>(i) / static_cast<double>(ramp.size() - 1);
    stops += QString("    <stop offset=\"%1\" stop-color=\"%2\"/>\n")
                 .arg(Number(from + (to - from) * t), SvgColour(ramp[i]));
  }
  return stops;
}

}  // namespace

QImage DrawIcon(int size) {
  const double s = size;
  const bool ring = HasRing(size);
  QImage img = Canvas(size, size, ToColor(kSky.front()));
  QPainterPath all;
  all.addRect(QRectF(0, 0, s, s));
  Shade(img, all, [&](double x, double y) {
    const Rgb c = Ramp(kSky, y / s);
    // The sun has just set behind the ring's lower right.
    const double glow = std::exp(
        -(std::pow((x - 0.62 * s) / (0.45 * s), 2) + std::pow((y - 1.0 * s) / (0.25 * s), 2)));
    // The tint has weight 0.45 at the glow's centre on the bottom edge. A quarter of the size
    // above it, glow is exp(-1), about 0.37, and the weight 0.17.
    return Mix(c, Rgb{255, 190, 110}, 0.45 * glow);
  });

  const QPainterPath falcon = Falcon(s, ring);
  // The floor takes over below 38.4 px; at 16 px, s / 64 would shift the shadow by just 0.25 px.
  const double shadow = std::max(0.6, s / 64);
  if (ring) {
    const QPainterPath band = Outline(RingPath(s), s * kRingBand);
    Fill(img, band.translated(0, shadow), kRim, 0.6);
    // The same span as ring_top to ring_bottom in IconSvg, so both ramps run alike.
    const double top = s * (kRingCentreY - kRingRadius - kRingBand);
    const double height = s * 2 * (kRingRadius + kRingBand);
    Shade(img, band, [&](double, double y) { return Ramp(kRing, (y - top) / height); });
  }
  Fill(img, falcon.translated(0, shadow), kRim, 0.6);
  // Measured on the unshifted falcon, so its ramp starts at the top of the mark and not of the
  // shadow.
  const QRectF box = falcon.boundingRect();
  Shade(img, falcon,
        [&](double, double y) { return Ramp(kFalcon, (y - box.top()) / box.height()); });

  // A dark rim keeps the tile's edge on light panels.
  const QPainterPath tile = Tile(s);
  Stroke(img, Tile(s), std::max(1.0, s / 48), kRim, 0.8);
  // Cutting comes last: until here all edges blend into opaque sky, and whatever the rim paints
  // outside the tile vanishes with the corners.
  return WithAlpha(img, Coverage(tile, img.size()));
}

// Always has the ring, whatever size it is shown at. The 256 in the strings repeats s, and the ids
// under defs must match the url(#...) references below.
QByteArray IconSvg() {
  constexpr double s = 256;
  const QRectF box = Falcon(s, true).boundingRect();
  const double ring_top = s * (kRingCentreY - kRingRadius - kRingBand);
  const double ring_bottom = s * (kRingCentreY + kRingRadius + kRingBand);
  QString svg;
  svg +=
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
      "viewBox=\"0 0 256 256\">\n";
  svg += "  <defs>\n";
  svg +=
      "   <linearGradient id=\"sky\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" "
      "x2=\"0\" y2=\"256\">\n" +
      SvgStops(kSky, 0, 1) + "   </linearGradient>\n";
  // The transform squashes the circle about its own centre: moved to the origin, scaled, moved
  // back. Its radius is 115.2 across and, times 0.556, about 64 upwards.
  svg += QString(
             "   <radialGradient id=\"glow\" gradientUnits=\"userSpaceOnUse\" cx=\"%1\" "
             "cy=\"256\" r=\"%2\" gradientTransform=\"translate(%1 256) scale(1 %3) "
             "translate(-%1 -256)\">\n")
             .arg(Number(0.62 * s), Number(0.45 * s), Number(0.25 / 0.45));
  // A straight fade in place of the exponential in DrawIcon, with the same centre, peak and colour
  // (255, 190, 110). It reaches zero where the bitmap's glow still has 0.37 of its peak.
  svg +=
      "    <stop offset=\"0\" stop-color=\"#ffbe6e\" stop-opacity=\"0.45\"/>\n"
      "    <stop offset=\"1\" stop-color=\"#ffbe6e\" stop-opacity=\"0\"/>\n"
      "   </radialGradient>\n";
  svg += QString(
             "   <linearGradient id=\"ring\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" "
             "y1=\"%1\" x2=\"0\" y2=\"%2\">\n")
             .arg(Number(ring_top), Number(ring_bottom)) +
         SvgStops(kRing, 0, 1) + "   </linearGradient>\n";
  svg += QString(
             "   <linearGradient id=\"falcon\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" "
             "y1=\"%1\" x2=\"0\" y2=\"%2\">\n")
             .arg(Number(box.top()), Number(box.bottom())) +
         SvgStops(kFalcon, 0, 1) + "   </linearGradient>\n";
  svg += "   <clipPath id=\"tile\"><path d=\"" + SvgPath(Tile(s)) + "\"/></clipPath>\n";
  svg += "  </defs>\n";
  svg += "  <g clip-path=\"url(#tile)\">\n";
  svg += "   <rect width=\"256\" height=\"256\" fill=\"url(#sky)\"/>\n";
  svg += "   <rect width=\"256\" height=\"256\" fill=\"url(#glow)\"/>\n";
  const QString ring = QString("cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"none\" stroke-width=\"%4\"")
                           .arg(Number(s / 2), Number(s * kRingCentreY), Number(s * kRingRadius),
                                Number(s * kRingBand));
  const QString falcon = SvgPath(Falcon(s, true));
  // Group opacity applies to ring and falcon together, so their shadows would not darken each
  // other where they meet.
  svg += QString("   <g transform=\"translate(0 %1)\" opacity=\"0.6\">\n").arg(Number(s / 64));
  svg += "    <circle " + ring + " stroke=\"" + SvgColour(kRim) + "\"/>\n";
  svg += "    <path d=\"" + falcon + "\" fill=\"" + SvgColour(kRim) + "\"/>\n";
  svg += "   </g>\n";
  svg += "   <circle " + ring + " stroke=\"url(#ring)\"/>\n";
  svg += "   <path d=\"" + falcon + "\" fill=\"url(#falcon)\"/>\n";
  svg += "  </g>\n";
  // The stroke straddles the outline and the clip removes its outer half, so the doubled width
  // leaves s / 48, about 5.3 units, in view.
  svg += "  <path d=\"" + SvgPath(Tile(s)) + "\" fill=\"none\" stroke=\"" + SvgColour(kRim) +
         "\" stroke-opacity=\"0.8\" stroke-width=\"" + Number(2 * s / 48) +
         "\" clip-path=\"url(#tile)\"/>\n";
  svg += "</svg>\n";
  return svg.toUtf8();
}

QImage IconSheet(const QList<QImage>& icons) {
  constexpr int kGap = 12;
  constexpr int kZoomedMost = 256;
  // Small sizes four times enlarged, large ones as far as fits.
  const auto zoom = [](const QImage& icon) {
    // Whole factors from 1 to 4: 48 px gives 4, 96 px gives 2, and 512 px divides to 0 and is
    // raised to 1. An icon must not have zero width.
    return std::max(1, std::min(4, kZoomedMost / icon.width()));
  };
  int width = kGap;
  int big = 0;
  int zoomed_height = 0;
  for (const QImage& icon : icons) {
    // The enlarged copy is never narrower than the 1:1 one, so it sets the column for both.
    width += icon.width() * zoom(icon) + kGap;
    big = std::max(big, icon.height());
    zoomed_height = std::max(zoomed_height, icon.height() * zoom(icon));
  }
  const int band = kGap + big + kGap + zoomed_height + kGap;
  // Two equal bands, one for each ground. The new image's pixels are uninitialised until fillRect
  // covers both bands.
  QImage sheet(width, 2 * band, QImage::Format_ARGB32);
  QPainter p(&sheet);
  const std::array<QColor, 2> grounds = {ToColor(kWindowColour), QColor(40, 42, 48)};
  for (int g = 0; g < 2; ++g) {
    const int top = g * band;
    p.fillRect(0, top, width, band, grounds[g]);
    int x = kGap;
    for (const QImage& icon : icons) {
      // 1:1 on the baseline of the largest, then enlarged below it.
      p.drawImage(x, top + kGap + big - icon.height(), icon);
      const int k = zoom(icon);
      // Fast transformation repeats whole pixels without smoothing, so each one can be judged.
      p.drawImage(x, top + kGap + big + kGap,
                  icon.scaled(icon.width() * k, icon.height() * k, Qt::IgnoreAspectRatio,
                              Qt::FastTransformation));
      x += icon.width() * k + kGap;
    }
  }
  // The painter must let go of the sheet before it is returned.
  p.end();
  return sheet;
}

}  // namespace draw
