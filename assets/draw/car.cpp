/*
 * Draws a car from behind, 64 by 42, straight on or turned to show its left flank. The shapes of
 * the rear face are written once in straight-on coordinates; X and Map squeeze and shift them for
 * the turned view. The flank goes down before the rear face, which then covers its inner edge. The
 * main body parts are also collected in one silhouette path, which at the end gives the outline
 * and marks where the ground colour must not appear.
 */
#include "assets/draw/car.h"

#include <QTransform>

#include <cmath>

#include "assets/draw/colour.h"

namespace draw {
namespace {

// The canvas fill and the last pass both put this value through ToColor, so their pixels compare
// equal.
constexpr Rgb kCarGround{153, 153, 153};

}  // namespace

// Any non-zero turn selects the turned view.
QImage DrawCar(int turn) {
  QImage img = Canvas(64, 42, ToColor(kCarGround));
  // The rear face is squeezed and shifted when the flank shows.
  const double squeeze = turn ? 0.84 : 1.0;
  const double shift = turn ? 8.5 : 0.0;
  // Maps a straight-on column to the image: when turned, X(5) = 8.5 + 5 * 0.84 = 12.7. Heights do
  // not change.
  auto X = [&](double x) { return shift + x * squeeze; };
  // The same mapping for a whole path. QTransform applies the later call first, so points are
  // scaled and then shifted.
  auto Map = [&](const QPainterPath& p) {
    QTransform t;
    t.translate(shift, 0);
    t.scale(squeeze, 1);
    return t.map(p);
  };

  // Shadow on the road.
  QPainterPath shadow;
  // Reaches 4 px further left under the flank and ends at row 40, where the two ground rows begin.
  shadow.addRoundedRect(QRectF(X(3) - (turn ? 4 : 0), 35.5, X(61) - X(3) + (turn ? 4 : 0), 4.5), 2,
                        2);
  Fill(img, shadow, Rgb{60, 60, 64}, 0.55);

  Rgb blue_light{92, 152, 246};
  Rgb blue{36, 92, 212};
  Rgb blue_dark{14, 38, 120};
  Rgb outline{8, 12, 34};

  // Holds image coordinates, so rear-face parts are added after Map.
  QPainterPath silhouette;

  if (turn) {
    // Left flank, receding toward the front: lit along the shoulder, dark at
    // the sill.
    QPainterPath flank;
    // The rear edge at X(5) lies inside the panel's left edge at X(4), so the panel painted later
    // covers the joint.
    flank.moveTo(X(5), 17.4);
    flank.lineTo(1.6, 15.6);
    flank.quadTo(0.6, 22, 1.2, 29.2);
    flank.lineTo(X(5), 33.8);
    flank.closeSubpath();
    Shade(img, flank, [&](double x, double y) {
      // The top follows the slanted shoulder, so t measures depth below it: at x = 7.15 the top is
      // 16.5, and y = 24 gives t = 0.5.
      const double top = 15.6 + (17.4 - 15.6) * (x - 1.6) / (X(5) - 1.6);
      const double t = (y - top) / 15;
      Rgb c = Ramp({Mix(blue_light, Rgb{200, 222, 254}, 0.3), blue, Mix(blue, blue_dark, 0.5),
                    Scale(blue_dark, 0.7)},
                   t);
      return Mix(c, blue_dark, 0.3 * Clamp01((X(5) - x) / 10));
    });
    silhouette.addPath(flank);
    QPainterPath shoulder;
    shoulder.moveTo(X(5) - 0.5, 18.6);
    shoulder.lineTo(2.0, 16.9);
    Stroke(img, shoulder, 0.7, Rgb{170, 204, 255}, 0.8);
    // Roof side and its window.
    QPainterPath side;
    // Shares its points at X(12), X(18), X(19) and X(21) with the cabin's left edge, so no gap
    // opens between them.
    side.moveTo(X(12), 17.0);
    side.lineTo(X(18), 7.2);
    side.quadTo(X(19), 5.6, X(21), 5.6);
    side.lineTo(X(13), 5.3);
    side.lineTo(2.2, 15.0);
    side.closeSubpath();
    // The position slightly leaves 0..1 at both ends; Mix extrapolates and Shade clamps the
    // channels.
    Shade(img, side, [&](double, double y) { return Mix(blue, blue_dark, (y - 6) / 10); });
    silhouette.addPath(side);
    QPainterPath side_glass;
    side_glass.moveTo(X(12) - 1.8, 15.8);
    side_glass.lineTo(X(18) - 1.0, 7.6);
    side_glass.lineTo(X(13) - 0.6, 6.7);
    side_glass.lineTo(4.6, 14.6);
    side_glass.closeSubpath();
    Shade(img, side_glass, [&](double x, double y) {
      Rgb c = Mix(Rgb{120, 150, 200}, Rgb{24, 32, 56}, Clamp01((y - 7) / 8));
      // A reflected streak: d is constant along a slanted line, and the gleam peaks where d is 6,
      // which is x = 12 at y = 8 and 1.2 px further left for each row down.
      const double d = (x - 6) + 1.2 * (y - 8);
      return Mix(c, Rgb{200, 220, 250}, 0.35 * std::exp(-std::pow((d - 6) / 1.6, 2)));
    });
    // Wheels: the front one mostly hidden, the rear one seen from its side.
    QPainterPath front_wheel;
    front_wheel.addRoundedRect(QRectF(1.2, 24.0, 3.4, 7.5), 1.5, 1.5);
    Fill(img, front_wheel, Rgb{16, 16, 18});
    silhouette.addPath(front_wheel);
    QPainterPath arch;
    // Larger than the wheel drawn over it, which leaves a dark ring. It stays out of the
    // silhouette.
    arch.addEllipse(QPointF(X(5) - 3.4, 32.2), 4.3, 7.4);
    Fill(img, arch, Rgb{8, 8, 12});
    QPainterPath rear_wheel;
    rear_wheel.addEllipse(QPointF(X(5) - 3.4, 32.8), 3.6, 6.7);
    Fill(img, rear_wheel, Rgb{22, 22, 26});
    silhouette.addPath(rear_wheel);
    QPainterPath rim;
    rim.addEllipse(QPointF(X(5) - 3.2, 32.8), 2.2, 4.4);
    Shade(img, rim, [](double, double y) {
      return Ramp({{220, 224, 232}, {160, 165, 176}, {96, 100, 110}}, (y - 28.4) / 8.8);
    });
    QPainterPath hub;
    hub.addEllipse(QPointF(X(5) - 3.2, 32.8), 0.8, 1.4);
    Fill(img, hub, Rgb{50, 52, 58});
  }

  // Tyres.
  QPainterPath tyres;
  // The panel painted later covers the tyres down to row 34.2.
  tyres.addRoundedRect(QRectF(5, 26, 11.5, 13.5), 2.2, 2.2);
  tyres.addRoundedRect(QRectF(47.5, 26, 11.5, 13.5), 2.2, 2.2);
  tyres = Map(tyres);
  Fill(img, tyres, Rgb{16, 16, 18});
  for (double y = 28; y < 39; y += 2.2) {
    QPainterPath tread;
    tread.moveTo(X(6.5), y);
    tread.lineTo(X(15), y);
    tread.moveTo(X(49), y);
    tread.lineTo(X(57.5), y);
    Stroke(img, tread, 0.6, Rgb{48, 48, 52}, 0.8);
  }
  silhouette.addPath(tyres);

  // Cabin and rear window.
  QPainterPath cabin;
  cabin.moveTo(12, 17);
  cabin.lineTo(18, 7.2);
  cabin.quadTo(19, 5.6, 21, 5.6);
  cabin.lineTo(43, 5.6);
  cabin.quadTo(45, 5.6, 46, 7.2);
  cabin.lineTo(52, 17);
  cabin.closeSubpath();
  cabin = Map(cabin);
  Shade(img, cabin, [&](double, double y) {
    return Ramp({blue_light, blue, Scale(blue, 0.85)}, (y - 5) / 12);
  });
  silhouette.addPath(cabin);
  QPainterPath window;
  window.moveTo(16, 16);
  window.lineTo(20.6, 8.2);
  window.lineTo(43.4, 8.2);
  window.lineTo(48, 16);
  window.closeSubpath();
  window = Map(window);
  Shade(img, window, [&](double x, double y) {
    Rgb c = Mix(Rgb{66, 84, 118}, Rgb{14, 18, 32}, (y - 8) / 8);
    // This streak leans the other way: its peak, at d = 5, moves 1.4 px right for each row down.
    const double d = (x - X(20)) - 1.4 * (y - 8);
    return Mix(c, Rgb{160, 180, 210}, 0.45 * std::exp(-std::pow((d - 5) / 2.2, 2)));
  });

  // Rear panel.
  QPainterPath panel;
  panel.moveTo(4, 22);
  panel.quadTo(4.5, 16.8, 9, 16.2);
  panel.lineTo(55, 16.2);
  panel.quadTo(59.5, 16.8, 60, 22);
  panel.lineTo(60, 29.5);
  panel.quadTo(60, 34.2, 55.5, 34.2);
  panel.lineTo(8.5, 34.2);
  panel.quadTo(4, 34.2, 4, 29.5);
  panel.closeSubpath();
  panel = Map(panel);
  Shade(img, panel, [&](double, double y) {
    // The repeated blue holds the colour flat from row 22.5 to 29, the middle third of the ramp.
    Rgb c = Ramp({blue_light, blue, blue, blue_dark}, (y - 16) / 19.5);
    return Mix(c, Rgb{200, 222, 254}, 0.5 * std::exp(-std::pow((y - 17.6) / 1.0, 2)));
  });
  silhouette.addPath(panel);

  // Tail lights with a dark band between them.
  QPainterPath band;
  band.addRect(QRectF(22, 20, 20, 4));
  Fill(img, Map(band), Rgb{30, 10, 14});
  for (int side = 0; side < 2; ++side) {
    QPainterPath light;
    const double x0 = side ? 42 : 7, x1 = side ? 57 : 22;
    // Each lamp tapers toward the badge.
    light.moveTo(x0, 19.2);
    light.lineTo(x1, 19.2);
    // The bottom corner toward the badge moves in by 2.5 px: from 22 to 19.5 on the left lamp,
    // from 42 to 44.5 on the right one.
    light.lineTo(side ? x1 : x1 - 2.5, 24.8);
    light.lineTo(side ? x0 + 2.5 : x0, 24.8);
    light.closeSubpath();
    light = Map(light);
    Shade(img, light, [](double, double y) {
      return Ramp({{255, 150, 130}, {240, 40, 30}, {150, 6, 10}}, (y - 19) / 6);
    });
    Stroke(img, light, 0.6, Rgb{70, 0, 6}, 0.9);
    QPainterPath core;
    // Sits near the outer end and is mirrored about column 32: 8.5 to 13.5 on the left, 50.5 to
    // 55.5 on the right.
    core.addRoundedRect(QRectF(side ? x1 - 6.5 : x0 + 1.5, 20.6, 5, 1.8), 0.9, 0.9);
    Fill(img, Map(core), Rgb{255, 214, 190}, 0.9);
  }
  QPainterPath badge;
  badge.addEllipse(QPointF(32, 22), 1.6, 1.3);
  Fill(img, Map(badge), Rgb{210, 214, 222});

  // Plate, diffuser and exhausts.
  QPainterPath plate;
  plate.addRoundedRect(QRectF(25, 26, 14, 5.5), 0.8, 0.8);
  Fill(img, Map(plate), Rgb{236, 234, 220});
  Stroke(img, Map(plate), 0.6, Rgb{40, 40, 46});
  for (int i = 0; i < 4; ++i) {
    QPainterPath ch;
    ch.addRect(QRectF(27.2 + i * 2.6, 27.6, 1.3, 2.4));
    Fill(img, Map(ch), Rgb{40, 40, 50}, 0.75);
  }
  QPainterPath diffuser;
  diffuser.addRoundedRect(QRectF(12, 31.2, 40, 3.6), 1.4, 1.4);
  Fill(img, Map(diffuser), Rgb{20, 22, 30});
  for (double ex : {17.0, 47.0}) {
    QPainterPath pipe;
    // Placed with X instead of Map so that the rim keeps its extra 0.2 px: radius 2.2 straight on,
    // 1.88 turned.
    pipe.addEllipse(QPointF(X(ex), 33.0), 2.0 * squeeze + 0.2, 1.7);
    Fill(img, pipe, Rgb{196, 200, 208});
    QPainterPath bore;
    bore.addEllipse(QPointF(X(ex), 33.1), 1.1 * squeeze, 1.0);
    Fill(img, bore, Rgb{10, 10, 12});
  }

  // Spoiler on two posts.
  QPainterPath posts;
  posts.addRect(QRectF(17, 14.5, 2, 2.5));
  posts.addRect(QRectF(45, 14.5, 2, 2.5));
  Fill(img, Map(posts), Rgb{16, 20, 36});
  QPainterPath wing;
  wing.addRoundedRect(QRectF(7, 12.4, 50, 2.8), 1.2, 1.2);
  wing = Map(wing);
  Shade(img, wing, [](double, double y) {
    return Mix(Rgb{90, 110, 160}, Rgb{12, 16, 34}, Clamp01((y - 12.4) / 2.8));
  });
  silhouette.addPath(wing);

  // A dark outline keeps the silhouette clean against the road.
  silhouette = silhouette.simplified();
  Stroke(img, silhouette, 0.9, outline, 0.95);

  // Inside the car a pixel must never equal the ground grey, or it would drop
  // out; the two bottom rows lie outside the control and stay ground.
  const QImage inside = Coverage(silhouette, img.size());
  const QRgb ground = ToColor(kCarGround).rgb();
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      // Rows 40 and 41 become ground whatever was painted there.
      if (y >= img.height() - 2) {
        img.setPixel(x, y, ground);
      } else if (img.pixel(x, y) == ground && qGray(inside.pixel(x, y)) > 128) {
        // One level away from the ground in each channel, hardly visible but no longer equal. The
        // coverage test leaves pixels that are mostly outside the car as they are.
        img.setPixel(x, y, qRgb(152, 152, 154));
      }
    }
  }
  return img;
}

}  // namespace draw
