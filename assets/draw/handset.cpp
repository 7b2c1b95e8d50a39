/*
 * Paints a phone handset per pixel, back to front, and cuts small pictures of single lit keys out
 * of it. DrawHandset lays down the shell, the black front, the screen and the keys, each layer
 * covering the one before, then forces the ground outside the shell to pure white and keeps that
 * colour out of the shell except for the screen. LitKeyPicture draws the whole handset again with
 * one key lit and keeps the pixels that differ from the unlit picture, so it depends on the
 * drawing being repeatable to the last pixel. The curve in RowY shapes the keys, tilts their
 * labels and is echoed by the lower edge of the front.
 */
#include "assets/draw/handset.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <vector>

#include "assets/draw/glyphs.h"
#include "game/keypad.h"

namespace draw {
namespace {

constexpr int kHandsetWidth = 205;
constexpr int kHandsetHeight = 482;
// Lies within kRoadView but is smaller: one row above it, three columns to its right and three
// rows below it stay in the dark fill that DrawHandset gives kRoadView.
constexpr QRect kScreen(40, 113, 125, 124);  // pure white, under the road view
constexpr QRect kRoadView(40, 112, 128, 128);
constexpr double kCentreX = 102.5;

// The keys lie where the window's hot areas and lit pictures are.
QRect ToRect(const Unit1::ControlRect& r) {
  return QRect(r.left, r.top, r.width, r.height);
}

// The pad's rows bend like a smile: outer keys sit higher than the middle one.
constexpr double kPadCurve = 0.0016;
// The y of each row's centre line at x = kCentreX; RowY lifts it toward the sides.
constexpr std::array<double, 4> kRowMiddle = {353.0, 380.5, 408.0, 435.5};
constexpr std::array<double, 3> kColumnLeft = {21.0, 78.0, 134.0};
// Right edges pair with kColumnLeft by index and leave 7 px between neighbouring keys (71 to 78,
// 127 to 134). The middle column is centred on kCentreX, so its keys get no tilt.
constexpr std::array<double, 3> kColumnRight = {71.0, 127.0, 184.0};
constexpr double kKeyHalfHeight = 10.5;
constexpr double kKeyCorner = 7.0;

// The parabola subtracts, and y grows downward, so keys rise away from the centre. In row 0 at x =
// 21 the offset is 81.5, the lift 0.0016 * 81.5^2 = 10.6, and the result about 342.4 instead of
// 353.
double RowY(int row, double x) {
  return kRowMiddle[row] - kPadCurve * (x - kCentreX) * (x - kCentreX);
}
// Derivative of RowY, the same for every row because rows differ by a constant only. Change it
// together with RowY, or the labels no longer sit parallel to their keys.
double RowSlope(double x) {
  return -2 * kPadCurve * (x - kCentreX);
}

// A rounded rectangle in (along the row, across it) coordinates, bent onto the
// row's curve.
QPainterPath KeyShape(int row, int column, double grow, double drop = 0) {
  // A positive grow widens the shape on all sides, and the corner radius grows by the same amount.
  // The arc centres therefore stay put (u0 + r is the column's left edge plus 7 whatever grow is),
  // which keeps the rim around a key evenly wide.
  const double u0 = kColumnLeft[column] - grow;
  const double u1 = kColumnRight[column] + grow;
  const double v0 = -kKeyHalfHeight - grow;
  const double v1 = kKeyHalfHeight + grow;
  const double r = kKeyCorner + grow;
  std::vector<QPointF> local;
  auto arc = [&](double cu, double cv, double from) {
    // Nine points per quarter circle, both ends included. With y pointing down, angles run
    // clockwise on screen: 180 to 270 is the top-left corner.
    for (int i = 0; i <= 8; ++i) {
      const double a = (from + 90.0 * i / 8) * std::numbers::pi / 180;
      local.emplace_back(cu + r * std::cos(a), cv + r * std::sin(a));
    }
  };
  auto edge = [&](double ua, double ub, double v) {
    // Interior points about 2 px apart let the straight edge follow the curve once it is bent; a
    // single chord would cut across it. A 36 px edge gives n = 18 and 17 points. The end points
    // are left out because the arcs already supply them.
    const int n = std::max(2, static_cast<int>(std::abs(ub - ua) / 2));
    for (int i = 1; i < n; ++i) local.emplace_back(ua + (ub - ua) * i / n, v);
  };
  // The pieces must follow one another clockwise from the top-left corner, since the points are
  // joined in the order they are added; the bottom edge therefore runs from right to left.
  arc(u0 + r, v0 + r, 180);
  edge(u0 + r, u1 - r, v0);
  arc(u1 - r, v0 + r, 270);
  arc(u1 - r, v1 - r, 0);
  edge(u1 - r, u0 + r, v1);
  arc(u0 + r, v1 - r, 90);
  QPolygonF polygon;
  // Bending moves each point vertically by the row's height at its own x. Columns keep their exact
  // left and right limits, and the sides of a key stay upright.
  for (const QPointF& p : local) polygon << QPointF(p.x(), RowY(row, p.x()) + p.y() + drop);
  QPainterPath path;
  path.addPolygon(polygon);
  path.closeSubpath();
  return path;
}

// Local "across the key" coordinate: -1 at the top edge, +1 at the bottom.
double KeyAcross(int row, double x, double y) {
  // Measured straight down rather than at right angles to the curve, which matches the way
  // KeyShape bends its points, so -1 and +1 fall exactly on the face's edges.
  return (y - RowY(row, x)) / kKeyHalfHeight;
}

const std::array<const char*, 12> kKeyDigit = {"1", "2", "3", "4", "5", "6",
                                               "7", "8", "9", "*", "0", "#"};
const std::array<const char*, 12> kKeyLetters = {"",     "abc", "def",  "ghi", "jkl", "mno",
                                                 "pqrs", "tuv", "wxyz", "",    "+",   ""};

// The groove is painted alike for both states; only the face, its rim and the ink depend on lit.
// Those must stay inside the key's hot area, or LitKeyPicture rejects the key.
void DrawKey(QImage& img, int row, int column, bool lit) {
  const int index = row * 3 + column;
  const QPainterPath face = KeyShape(row, column, 0);
  // The groove the key sits in, darker below as if lit from above.
  Fill(img, KeyShape(row, column, 1.6, 0.8), Rgb{92, 96, 106}, 0.85);
  Fill(img, KeyShape(row, column, 0.8, -0.6), Rgb{236, 238, 242}, 0.5);
  const double u0 = kColumnLeft[column];
  const double u1 = kColumnRight[column];
  Shade(img, face, [&](double x, double y) {
    const double v = KeyAcross(row, x, y);
    // Darkens the two ends of the key: nothing over the middle three quarters, full at the edge.
    // For the first column (21 to 71) the shading starts 18.75 px from the middle at x = 46.
    const double ends = SmoothStep(0.75, 1.0, std::abs((x - (u0 + u1) / 2) / ((u1 - u0) / 2)));
    Rgb c = lit ? Ramp({{214, 234, 255}, {178, 212, 250}, {140, 186, 242}, {112, 160, 228}},
                       (v + 1) / 2)
                : Ramp({{250, 250, 252}, {230, 232, 237}, {205, 209, 217}, {172, 177, 188}},
                       (v + 1) / 2);
    c = Mix(c, lit ? Rgb{96, 142, 214} : Rgb{160, 165, 176}, 0.35 * ends);
    // A soft specular band across the upper third gives the key its dome.
    c = Mix(c, Rgb{254, 254, 254}, 0.45 * std::exp(-std::pow((v + 0.45) / 0.22, 2)));
    return c;
  });
  Stroke(img, face, 0.9, lit ? Rgb{70, 116, 196} : Rgb{122, 127, 138}, 0.9);

  // Digit and letters follow the row's tilt at the key's middle.
  const double mid = (u0 + u1) / 2;
  const double cy = RowY(row, mid);
  const QString digit = QString::fromLatin1(kKeyDigit[index]);
  const QString letters = QString::fromLatin1(kKeyLetters[index]);
  const double digit_size = (digit == "*") ? 23 : (digit == "#" ? 15 : 14);
  QPainterPath digit_path = Text(digit, FontSpec{digit_size});
  QPainterPath letter_path = Text(letters, FontSpec{8.5, 0.2});
  const QRectF db = digit_path.boundingRect();
  const QRectF lb = letter_path.boundingRect();
  // Without letters the gap is dropped as well, so the digit alone is centred on the key.
  const double gap = letters.isEmpty() ? 0 : 3;
  const double total = db.width() + gap + (letters.isEmpty() ? 0 : lb.width());
  const double left = mid - total / 2;
  // Digit cap height centred on the key; letters share its baseline.
  const double baseline = cy + 5.0;
  if (digit == "*") {
    // The asterisk's ink hangs near the top of the line, so it is placed by the middle of its own
    // ink instead of by the baseline.
    digit_path.translate(left - db.left(), cy - db.center().y() + 1.5);
  } else {
    digit_path.translate(left - db.left(), baseline);
  }
  letter_path.translate(left + db.width() + gap - lb.left(), baseline);
  QPainterPath ink = digit_path;
  ink.addPath(letter_path);
  // This replaces the ink assembled above instead of adding to it, because digit and mark have to
  // be centred as one group.
  if (index == 0) {
    // Voicemail mark beside the 1.
    QPainterPath mark;
    mark.addEllipse(QPointF(0, 0), 1.7, 1.7);
    mark.addEllipse(QPointF(5.5, 0), 1.7, 1.7);
    QPainterPath bar;
    bar.moveTo(0, 1.7);
    bar.lineTo(5.5, 1.7);
    QPainterPath rings = Outline(mark, 1.1);
    rings.addPath(Outline(bar, 1.1));
    const QPainterPath one = Text(digit, FontSpec{digit_size});
    const double w = one.boundingRect().width() + 3 + 7.2;
    ink = one.translated(mid - w / 2 - one.boundingRect().left(), baseline);
    // The rings are drawn around the centre of the first one; the extra 1.7 is its radius, which
    // puts its left edge 3 px after the digit.
    ink.addPath(rings.translated(mid - w / 2 + one.boundingRect().width() + 3 + 1.7, baseline - 3));
  }
  QTransform tilt;
  // QTransform applies the last call first: the key's middle moves to the origin, the ink turns
  // there, then it moves back. In the left column (middle at 46) the slope is 0.181, a turn of
  // about 10 degrees clockwise; the right column gets the opposite.
  tilt.translate(mid, cy);
  tilt.rotateRadians(std::atan(RowSlope(mid)));
  tilt.translate(-mid, -cy);
  ink = tilt.map(ink);
  if (lit) {
    Fill(img, ink.translated(0, 0.6), Rgb{60, 110, 190}, 0.5);
    // Pure white is allowed here because DrawHandset lowers it to 254 afterwards; otherwise the
    // label would drop out with the ground.
    Fill(img, ink, Rgb{255, 255, 255});
  } else {
    Fill(img, ink.translated(0, 0.7), Rgb{254, 254, 254}, 0.6);
    Fill(img, ink, Rgb{24, 70, 180});
  }
}

// Left and right lie equally far from kCentreX; BodyShape and the shell's shading both take their
// extent from these values.
constexpr double kBodyLeft = 6.5, kBodyRight = 198.5, kBodyTop = 3.5, kBodyBottom = 475.5;

// Runs clockwise from the top centre. A positive inset shrinks the outline, which DrawHandset uses
// for the catch-light inside the rim. The sides reach full width at y = 320, a fixed height that
// does not move with the inset.
QPainterPath BodyShape(double inset) {
  // Slightly narrower at the head than at the pad, with large corner radii.
  const double l = kBodyLeft + inset, r = kBodyRight - inset;
  const double t = kBodyTop + inset, b = kBodyBottom - inset;
  const double waist = 2.0;
  QPainterPath path;
  path.moveTo(kCentreX, t);
  path.cubicTo(r - 30, t, r - waist, t + 4, r - waist, t + 34);
  path.cubicTo(r - waist, t + 150, r, 250, r, 320);
  path.lineTo(r, b - 40);
  path.cubicTo(r, b - 8, r - 16, b, r - 50, b);
  path.lineTo(l + 50, b);
  path.cubicTo(l + 16, b, l, b - 8, l, b - 40);
  path.lineTo(l, 320);
  path.cubicTo(l, 250, l + waist, t + 150, l + waist, t + 34);
  path.cubicTo(l + waist, t + 4, l + 30, t, kCentreX, t);
  path.closeSubpath();
  return path;
}

// The black front: follows the body's head, ends in a curve that echoes the pad.
double FasciaBottom(double x) {
  // Same curvature as the key rows, so the gap to the top of the first row is 16.5 px at every x
  // (326 against 353 - 10.5).
  return 326.0 - kPadCurve * (x - kCentreX) * (x - kCentreX);
}

// A negative inset enlarges the shape; the seam is made by filling two enlarged copies before the
// front itself.
QPainterPath FasciaShape(double inset) {
  const double l = 12.5 + inset, r = 192.5 - inset, t = 10.0 + inset;
  const double corner = 9;
  QPainterPath path;
  path.moveTo(kCentreX, t);
  path.cubicTo(r - 26, t, r, t + 3, r, t + 28);
  path.lineTo(r, FasciaBottom(r) - inset - corner);
  path.quadTo(r, FasciaBottom(r) - inset, r - corner, FasciaBottom(r - corner) - inset);
  // The curved lower edge is walked from right to left in 3 px steps between the rounded corners;
  // the lineTo after the loop lands exactly on the start of the left corner whatever the step
  // leaves over.
  for (double x = r - corner - 3; x > l + corner; x -= 3) path.lineTo(x, FasciaBottom(x) - inset);
  path.lineTo(l + corner, FasciaBottom(l + corner) - inset);
  path.quadTo(l, FasciaBottom(l) - inset, l, FasciaBottom(l) - inset - corner);
  path.lineTo(l, t + 28);
  path.cubicTo(l, t + 3, l + 26, t, kCentreX, t);
  path.closeSubpath();
  return path;
}

QPainterPath Capsule(QPointF centre, double length, double height, double degrees) {
  QPainterPath path;
  // A corner radius of half the height turns the ends into half circles. The shape is built around
  // the origin so that the rotation turns it about its own centre.
  path.addRoundedRect(QRectF(-length / 2, -height / 2, length, height), height / 2, height / 2);
  QTransform t;
  t.translate(centre.x(), centre.y());
  t.rotate(degrees);
  return t.map(path);
}

// Points are scaled first, then rotated, then moved, the reverse of the order of the calls. The
// path must therefore be drawn around the origin.
QPainterPath Transformed(const QPainterPath& path, QPointF at, double degrees, double scale = 1) {
  QTransform t;
  t.translate(at.x(), at.y());
  t.rotate(degrees);
  t.scale(scale, scale);
  return t.map(path);
}

// A handset receiver, drawn around the origin about 12 px wide: a bowed
// handle with the ear and mouth pieces at its ends.
QPainterPath ReceiverGlyph() {
  QPainterPath handle;
  handle.moveTo(-4.4, 0.2);
  handle.cubicTo(-2.4, -3.0, 2.4, -3.0, 4.4, 0.2);
  QPainterPath glyph = Outline(handle, 1.9);
  for (int side : {-1, 1}) {
    QPainterPath piece;
    piece.addRoundedRect(QRectF(-2.3, -1.6, 4.6, 3.2), 1.3, 1.3);
    glyph.addPath(Transformed(piece, QPointF(side * 4.5, 1.4), side * 30.0));
  }
  // The handle and the two end pieces overlap; merging them gives one outline that fills evenly,
  // with no inner edges.
  return glyph.simplified();
}

void DrawCallKey(QImage& img, QPointF centre, double degrees, Rgb light, Rgb dark, bool end) {
  const QPainterPath key = Capsule(centre, 38, 14, degrees);
  Fill(img, Capsule(centre + QPointF(0, 0.9), 40.5, 16.5, degrees), Rgb{0, 0, 0}, 0.9);
  // Shading follows the picture's y, not the key's tilt, so the light comes from above on both
  // sides. The span of 9 px roughly fits the tilted key: at 12 degrees it reaches 12 * sin 12 + 7,
  // about 9.5 px, from its centre.
  const double top = centre.y() - 9, bottom = centre.y() + 9;
  Shade(img, key, [&](double, double y) {
    const double t = (y - top) / (bottom - top);
    Rgb c = Ramp({Mix(light, Rgb{254, 254, 254}, 0.35), light, dark, Scale(dark, 0.75)}, t);
    return Mix(c, Rgb{254, 254, 254}, 0.35 * std::exp(-std::pow((t - 0.3) / 0.12, 2)));
  });
  Stroke(img, key, 0.8, Scale(dark, 0.55), 0.9);
  // Receiver lifted on the call key, hung up on the end key.
  const QPainterPath glyph =
      end ? Transformed(ReceiverGlyph(), centre + QPointF(0, 0.2), degrees, 1.1)
          : Transformed(ReceiverGlyph(), centre + QPointF(0, 0.2), degrees - 40, 1.1);
  Fill(img, glyph.translated(0, 0.6), Scale(dark, 0.6), 0.6);
  Fill(img, glyph, Rgb{244, 248, 244});
}

void DrawSoftKey(QImage& img, QPointF centre, double degrees) {
  const QPainterPath key = Capsule(centre, 34, 10, degrees);
  Fill(img, Capsule(centre + QPointF(0, 0.8), 36.5, 12.5, degrees), Rgb{0, 0, 0}, 0.9);
  const double top = centre.y() - 7, bottom = centre.y() + 7;
  Shade(img, key, [&](double, double y) {
    const double t = (y - top) / (bottom - top);
    return Ramp({{236, 238, 242}, {196, 200, 208}, {140, 145, 156}, {98, 102, 112}}, t);
  });
  Stroke(img, key, 0.8, Rgb{52, 55, 62}, 0.9);
  QPainterPath dash;
  dash.moveTo(-6, 0);
  dash.lineTo(6, 0);
  Fill(img, Transformed(Outline(dash, 1.6), centre, degrees), Rgb{60, 64, 74}, 0.85);
}

void DrawNavigationKey(QImage& img, QPointF c) {
  QPainterPath well;
  well.addEllipse(c, 23.5, 23.5);
  Fill(img, well, Rgb{0, 0, 0});
  QPainterPath ring;
  ring.addEllipse(c, 21.5, 21.5);
  Shade(img, ring, [&](double x, double y) {
    // Brushed-metal dish lit from the upper left.
    const double dx = x - c.x(), dy = y - c.y();
    // Distance from the centre as a fraction of the radius: 0 in the middle, 1 at the rim, where
    // the last mix darkens the edge.
    const double r = std::hypot(dx, dy) / 21.5;
    const double light = (-dx - 1.6 * dy) / 21.5;
    Rgb base = Ramp({{120, 124, 134}, {176, 180, 190}, {226, 229, 235}, {248, 249, 251}},
                    0.5 + 0.45 * light);
    const double angle = std::atan2(dy, dx);
    // cos(4 * angle) peaks at right, down, left and up and is lowest on the diagonals, which gives
    // a four-armed sheen. The factor r fades it out at the centre, where the angle jumps from
    // pixel to pixel.
    base = Mix(base, Rgb{250, 250, 252}, 0.12 * (1 + std::cos(4 * angle)) * r);
    return Mix(base, Rgb{80, 84, 94}, SmoothStep(0.88, 1.0, r) * 0.6);
  });
  Stroke(img, ring, 0.8, Rgb{40, 42, 48}, 0.9);
  // Direction marks.
  for (int i = 0; i < 4; ++i) {
    QPainterPath arrow;
    arrow.moveTo(0, -18.5);
    arrow.lineTo(3.4, -14.6);
    arrow.lineTo(-3.4, -14.6);
    arrow.closeSubpath();
    // One upward arrow is turned in quarter steps to top, right, bottom and left. The highlight
    // below is shifted after the turn, so it falls beneath each arrow whichever way it points.
    const QPainterPath a = Transformed(arrow, c, 90.0 * i);
    Fill(img, a.translated(0, 0.6), Rgb{254, 254, 254}, 0.5);
    Fill(img, a, Rgb{70, 74, 84});
  }
  QPainterPath hub_shadow;
  hub_shadow.addEllipse(c + QPointF(0, 0.8), 10, 10);
  Fill(img, hub_shadow, Rgb{60, 63, 70}, 0.8);
  QPainterPath hub;
  hub.addEllipse(c, 9, 9);
  Shade(img, hub, [&](double x, double y) {
    const double dx = x - c.x(), dy = y - c.y();
    // The ramp here runs from light to dark, so the sum grows toward the lower right and the hub
    // is still lit from the upper left, like the dish around it.
    const double light = Clamp01(0.5 + (dx + 1.3 * dy) / 20);
    Rgb base = Ramp({{236, 238, 242}, {190, 194, 202}, {150, 154, 164}}, light);
    return Mix(base, Rgb{254, 254, 254},
               0.6 * std::exp(-(std::pow(dx + 3, 2) + std::pow(dy + 4, 2)) / 10));
  });
  Stroke(img, hub, 0.8, Rgb{96, 100, 110}, 0.9);
}

}  // namespace

// Defined between the two unnamed namespaces because handset.h declares it; inside one of them it
// would be a separate function local to this file. Wings and diamond do not touch (the gap on the
// axis runs from -0.8 to 1.5), so joining them in one path leaves no overlap to cut out.
QPainterPath FalconMark() {
  QPainterPath wing;
  wing.moveTo(0, 1.5);
  wing.cubicTo(-3, -2, -7, -4.5, -9.5, -3.5);
  wing.cubicTo(-7, -1, -4, 2.5, 0, 5.5);
  wing.cubicTo(4, 2.5, 7, -1, 9.5, -3.5);
  wing.cubicTo(7, -4.5, 3, -2, 0, 1.5);
  wing.closeSubpath();
  QPainterPath diamond;
  diamond.moveTo(0, -7.5);
  diamond.lineTo(2.4, -3.6);
  diamond.lineTo(0, -0.8);
  diamond.lineTo(-2.4, -3.6);
  diamond.closeSubpath();
  QPainterPath mark = wing;
  mark.addPath(diamond);
  return mark;
}

namespace {

void DrawEmblem(QImage& img, QPointF c) {
  QPainterPath ring;
  ring.addEllipse(c, 11.5, 11.5);
  const QPainterPath band = Outline(ring, 1.8);
  Shade(img, band, [&](double, double y) {
    return Ramp({{236, 238, 242}, {150, 155, 166}, {210, 214, 222}}, (y - c.y() + 12) / 24);
  });
  const QPainterPath mark = FalconMark().translated(c + QPointF(0, 0.5));
  Shade(img, mark, [&](double, double y) {
    return Ramp({{250, 250, 252}, {176, 196, 226}, {120, 138, 170}}, (y - c.y() + 8) / 15);
  });
}

}  // namespace

// Accepts any number: one that matches no key, such as 0, leaves every key unlit. Later layers
// cover earlier ones, so the order of the calls is part of the picture.
QImage DrawHandset(int lit_key) {
  QImage img = Canvas(kHandsetWidth, kHandsetHeight, ToColor(kWindowColour));
  const QPainterPath body = BodyShape(0);

  // Silver shell: a brushed horizontal profile, darker toward the foot.
  Shade(img, body, [](double x, double y) {
    const double t = (x - kBodyLeft) / (kBodyRight - kBodyLeft);
    Rgb c = Ramp({{104, 108, 118},
                  {172, 176, 186},
                  {218, 221, 228},
                  {232, 234, 239},
                  {214, 217, 224},
                  {206, 209, 216},
                  {226, 228, 234},
                  {200, 203, 211},
                  {150, 154, 164},
                  {96, 100, 110}},
                 t);
    c = Mix(c, Rgb{150, 154, 164}, 0.25 * SmoothStep(380, 476, y));
    // Fine vertical brushing.
    const double grain = std::sin(x * 12.9898 + std::floor(x) * 78.233) * 43758.5453;
    // The fraction of a large sine value acts as a noise figure from 0 up to 1, also for negative
    // values because floor rounds down. It depends on x alone, which makes the streaks vertical,
    // and it uses no random source, so two drawings match exactly as LitKeyPicture needs.
    return Mix(c, Scale(c, 0.96), grain - std::floor(grain));
  });
  Stroke(img, BodyShape(1.2), 0.8, Rgb{254, 254, 254}, 0.55);
  Stroke(img, body, 1.0, Rgb{58, 60, 66});

  // The black front and its seam with the shell.
  Fill(img, FasciaShape(-1.2), Rgb{120, 124, 134}, 0.9);
  Fill(img, FasciaShape(-0.4), Rgb{30, 31, 35});
  const QPainterPath fascia = FasciaShape(0);
  Shade(img, fascia, [](double x, double y) {
    Rgb c = Mix(Rgb{34, 35, 40}, Rgb{12, 12, 15}, Clamp01((y - 10) / 310));
    // Gloss: a broad diagonal sheen across the head.
    const double d = (y - 40) + 0.5 * (x - 40);
    // The sheen is strongest where d = 0, a line through (40, 40) that climbs 1 px for every 2 px
    // to the right, and fades on both sides over roughly 28 px.
    return Mix(c, Rgb{120, 124, 136},
               0.22 * std::exp(-std::pow(d / 28, 2)) * SmoothStep(140, 20, y));
  });
  // Catch-light just inside the rim.
  Stroke(img, FasciaShape(1.0), 0.7, Rgb{110, 114, 126}, 0.45);

  // Earpiece.
  QPainterPath ear;
  ear.addRoundedRect(QRectF(kCentreX - 18, 20, 36, 5), 2.5, 2.5);
  Fill(img, ear.translated(0, 0.8), Rgb{110, 114, 124}, 0.7);
  Fill(img, ear, Rgb{4, 4, 6});
  for (int i = 0; i < 7; ++i) {
    QPainterPath slot;
    slot.addRoundedRect(QRectF(kCentreX - 15 + i * 4.4, 21.6, 3.0, 1.8), 0.9, 0.9);
    Fill(img, slot, Rgb{52, 54, 62}, 0.9);
  }

  DrawEmblem(img, QPointF(kCentreX, 51));
  {
    const QPainterPath word = TextCentred("ORVENTA", FontSpec{12.5, 2.2}, kCentreX, 80);
    Fill(img, word.translated(0, 0.8), Rgb{0, 0, 0}, 0.8);
    Shade(img, word, [](double, double y) {
      return Ramp({{250, 250, 252}, {206, 210, 218}, {150, 155, 166}}, (y - 75) / 10);
    });
  }

  // Screen: glass surround, a thin dark bezel, and the white area the road
  // view is drawn over.
  QPainterPath glass;
  glass.addRoundedRect(QRectF(27.5, 99.5, 150, 152), 9, 9);
  Stroke(img, glass, 2.2, Rgb{82, 86, 96});
  Shade(img, glass, [](double x, double y) {
    Rgb c = Mix(Rgb{40, 44, 54}, Rgb{14, 16, 22}, Clamp01((y - 100) / 150));
    const double d = (y - 100) - 0.9 * (x - 28);
    return Mix(c, Rgb{92, 100, 118}, 0.35 * std::exp(-std::pow((d + 10) / 16, 2)));
  });
  QPainterPath bezel;
  bezel.addRoundedRect(QRectF(36.5, 108.5, 135, 135), 2, 2);
  Fill(img, bezel, Rgb{74, 78, 88});
  QPainterPath well;
  well.addRect(QRectF(37.5, 109.5, 133, 133));
  Fill(img, well, Rgb{10, 11, 14});
  {
    QPainter p(&img);
    // Filled as a whole-pixel rectangle, so its edges are hard, unlike the antialiased paths
    // around it.
    p.fillRect(kRoadView, QColor(22, 24, 28));
  }

  // Navigation cluster.
  DrawSoftKey(img, QPointF(46, 264), 8);
  DrawSoftKey(img, QPointF(159, 264), -8);
  DrawCallKey(img, QPointF(43, 295), 12, Rgb{86, 196, 96}, Rgb{20, 112, 40}, false);
  DrawCallKey(img, QPointF(162, 295), -12, Rgb{232, 82, 72}, Rgb{150, 20, 20}, true);
  DrawNavigationKey(img, QPointF(kCentreX, 281));

  // The pad.
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      // Keys count from 1 along the rows: row 1, column 2 is key 6.
      DrawKey(img, row, column, row * 3 + column + 1 == lit_key);
    }
  }

  // Model label and microphone.
  {
    const QPainterPath label = TextCentred("VX-320", FontSpec{8.5, 1.0}, kCentreX, 460);
    Fill(img, label.translated(0, 0.7), Rgb{254, 254, 254}, 0.7);
    Fill(img, label, Rgb{78, 82, 92});
    QPainterPath mic;
    mic.addEllipse(QPointF(kCentreX, 469), 1.4, 1.4);
    Fill(img, mic.translated(0, 0.5), Rgb{254, 254, 254}, 0.6);
    Fill(img, mic, Rgb{40, 42, 48});
  }

  // Ground outside the shell is pure white; pure white inside it would drop
  // out too, so it is held one step below.
  const QImage inside = Coverage(body, img.size());
  for (int y = 0; y < img.height(); ++y) {
    // Reading the row as QRgb needs a canvas of 32 bits per pixel, and the mask below needs one
    // byte per pixel.
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    const uchar* m = inside.constScanLine(y);
    for (int x = 0; x < img.width(); ++x) {
      // Only pixels the shell does not touch at all become ground. Partly covered edge pixels keep
      // their blend with the window colour, and anything painted beyond the shell is wiped here.
      if (m[x] == 0) {
        row[x] = qRgb(255, 255, 255);
      } else if ((row[x] & 0xffffff) == 0xffffff) {
        row[x] = qRgb(254, 254, 254);
      }
    }
  }
  {
    QPainter p(&img);
    // Has to come after the loop above, which would turn this white into 254 and stop it from
    // dropping out.
    p.fillRect(kScreen, Qt::white);
  }
  return img;
}

// key counts from 1 and indexes both rectangle tables directly, so 0 or a number past their end is
// not allowed. handset must be the unlit picture from DrawHandset(0). The result is empty when the
// change leaves the hot area, when nothing changes, or when no free colour is found.
std::optional<QImage> LitKeyPicture(const QImage& handset, int key) {
  const QImage lit = DrawHandset(key);
  const QRect rect = ToRect(Unit1::kLitPictureRect[key - 1]);
  const QRect hot = ToRect(Unit1::kHotAreaRect[key - 1]);
  QImage out = handset.copy(rect);
  bool changed = false;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (lit.pixel(x, y) == handset.pixel(x, y)) continue;
      // A changed pixel outside the hot area means the lit key no longer fits its rectangle, for
      // instance after a change to the pad's geometry, so the picture is refused rather than
      // clipped.
      if (!hot.contains(x, y)) {
        std::fprintf(stderr, "key %d: lit face leaks out of its hot area at %d,%d\n", key, x, y);
        return std::nullopt;
      }
      out.setPixel(x - rect.left(), y - rect.top(), lit.pixel(x, y));
      changed = true;
    }
  }
  if (!changed) return std::nullopt;
  // The bottom-left pixel drops out, so it gets a colour of its own.
  std::set<QRgb> used;
  for (int y = 0; y < out.height(); ++y) {
    // Alpha is forced to opaque so that the entries compare equal to the candidates, which qRgb
    // makes opaque.
    for (int x = 0; x < out.width(); ++x) used.insert(out.pixel(x, y) | 0xff000000);
  }
  const QRgb base = out.pixel(0, out.height() - 1);
  for (int step = 1; step < 256; ++step) {
    // The bits of step are spread over the low bits of the channels: three to red, three to green,
    // two to blue. Each step gives a different colour close to the original, off by at most 7 in
    // red and green and 3 in blue; step 9 flips the lowest bit of red and of green. Step 0 would
    // be the original colour, so the loop starts at 1.
    const QRgb candidate =
        qRgb(qRed(base) ^ (step & 7), qGreen(base) ^ ((step >> 3) & 7), qBlue(base) ^ (step >> 6));
    if (!used.contains(candidate)) {
      // As no other pixel has this colour, dropping it out clears this one corner and leaves no
      // holes in the key.
      out.setPixel(0, out.height() - 1, candidate);
      return out;
    }
  }
  return std::nullopt;
}

}  // namespace draw
