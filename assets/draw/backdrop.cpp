/*
 * Paints a city at dusk into a 170 by 128 image and returns it. The layers go down back to front:
 * sky, clouds, stars, far skyline, tower, near blocks, embankment and lamps. Each one blends over
 * the pixels already there, so the order of the steps is the depth order. Two generators with
 * fixed seeds place the stars and the lit windows, which makes every run give the same picture.
 */
#include "assets/draw/backdrop.h"

#include <cmath>
#include <cstdint>

#include "assets/draw/colour.h"

namespace draw {
namespace {

// A linear congruential generator whose unsigned state wraps modulo 2^32. The low bits of such a
// state repeat with short periods, so Next drops eight of them and returns the upper 24.
struct Lcg {
  std::uint32_t state;
  std::uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  // Dividing by 2^24 gives a value from 0 up to but not including 1.
  double Unit() { return Next() / 16777216.0; }
};

// Fractional edges become partial coverage: the 0.7 px spire runs from 47.15 to 47.85 and tints
// column 47 at 70 percent.
void Rect(QImage& img, double x, double y, double w, double h, Rgb c, double opacity = 1) {
  QPainterPath p;
  p.addRect(QRectF(x, y, w, h));
  Fill(img, p, c, opacity);
}

// A smaller top is a taller building; the caller picks the foot. Style 1 adds an antenna and 3 a
// stepped crown, other values leave the roof flat, and the far skyline ignores it.
struct Block {
  double x, top, width;
  int style;
};

}  // namespace

QImage DrawBackdrop() {
  QImage img = Canvas(170, 128, Qt::black);
  QPainterPath all;
  all.addRect(QRectF(0, 0, 170, 128));
  // Sky: deep violet overhead, glowing orange at the horizon (about row 96).
  Shade(img, all, [](double x, double y) {
    // Nine stops span rows 8 to 104 and Ramp holds the end colours beyond them. At y = 56 the
    // position is 0.5, which lands on the fifth stop.
    Rgb c = Ramp({{22, 12, 46},
                  {30, 16, 60},
                  {44, 22, 80},
                  {64, 28, 98},
                  {104, 40, 112},
                  {170, 62, 104},
                  {228, 106, 72},
                  {252, 160, 84},
                  {255, 196, 120}},
                 (y - 8) / 96);
    // The sun has just set to the right of the tower.
    const double glow = std::exp(-(std::pow((x - 100) / 40, 2) + std::pow((y - 100) / 18, 2)));
    // The glow is 1 at (100, 100) and drops to 1/e 40 px sideways or 18 px up, so the mix peaks at
    // 45 percent.
    return Mix(c, Rgb{255, 190, 110}, 0.45 * glow);
  });
  // Thin clouds catching the last light.
  for (auto [cx, cy, w, h] : std::array<std::array<double, 4>, 4>{
           {{118, 70, 46, 2.6}, {84, 76, 34, 2.0}, {146, 63, 30, 2.2}, {30, 58, 40, 2.0}}}) {
    QPainterPath cloud;
    cloud.addEllipse(QPointF(cx, cy), w / 2, h / 2);
    Fill(img, cloud, Rgb{236, 120, 120}, 0.28);
    QPainterPath under;
    under.addEllipse(QPointF(cx + 2, cy + 1), w / 2.4, h / 3);
    Fill(img, under, Rgb{110, 40, 90}, 0.25);
  }
  // A few early stars high up where no text sits.
  Lcg rng{2024};
  // Each star draws three numbers in the order x, y, opacity; one more draw in between would move
  // the stars after it.
  for (int i = 0; i < 14; ++i) {
    const double x = 72 + rng.Unit() * 96;
    const double y = 2 + rng.Unit() * 36;
    QPainterPath star;
    star.addEllipse(QPointF(x, y), 0.55, 0.55);
    Fill(img, star, Rgb{250, 230, 255}, 0.5 + 0.4 * rng.Unit());
  }

  // Far skyline, hazy and violet.
  Rgb haze{92, 44, 96};
  // No block stands between columns 25 and 60, which leaves open sky behind the tower at 47.5.
  const std::array<Block, 16> far = {{{0, 74, 10, 0},
                                      {9, 80, 8, 0},
                                      {16, 70, 9, 0},
                                      {60, 82, 10, 0},
                                      {70, 76, 7, 0},
                                      {76, 84, 12, 0},
                                      {86, 78, 8, 0},
                                      {93, 86, 10, 0},
                                      {102, 81, 6, 0},
                                      {107, 74, 9, 0},
                                      {115, 84, 12, 0},
                                      {126, 79, 7, 0},
                                      {132, 86, 14, 0},
                                      {145, 76, 9, 0},
                                      {153, 82, 10, 0},
                                      {162, 78, 8, 0}}};
  for (const Block& b : far) {
    // The foot at row 110 is hidden later: the embankment's crest never sinks below row 108.5.
    Rect(img, b.x, b.top, b.width, 110 - b.top, haze, 0.85);
    Rect(img, b.x + b.width - 1, b.top, 1, 110 - b.top, Rgb{150, 70, 100}, 0.35);
  }

  // The tower: a slender shaft with an observation pod and a spire.
  const double tx = 47.5;
  Rgb tower{28, 18, 38};
  QPainterPath shaft;
  shaft.moveTo(tx - 2.6, 110);
  shaft.lineTo(tx - 1.1, 58);
  shaft.lineTo(tx + 1.1, 58);
  shaft.lineTo(tx + 2.6, 110);
  shaft.closeSubpath();
  Fill(img, shaft, tower);
  QPainterPath lit_edge;
  lit_edge.moveTo(tx + 0.6, 58);
  lit_edge.lineTo(tx + 2.1, 110);
  Stroke(img, lit_edge, 0.7, Rgb{210, 110, 80}, 0.55);
  QPainterPath pod;
  pod.moveTo(tx - 3.2, 55);
  pod.lineTo(tx + 3.2, 55);
  pod.lineTo(tx + 5, 57.5);
  pod.lineTo(tx + 3.2, 60);
  pod.lineTo(tx - 3.2, 60);
  pod.lineTo(tx - 5, 57.5);
  pod.closeSubpath();
  Fill(img, pod, tower);
  Rect(img, tx - 3.5, 57, 7, 1.0, Rgb{255, 206, 120}, 0.9);
  QPainterPath mast;
  mast.moveTo(tx - 1.3, 55);
  mast.lineTo(tx - 0.5, 44);
  mast.lineTo(tx + 0.5, 44);
  mast.lineTo(tx + 1.3, 55);
  mast.closeSubpath();
  Fill(img, mast, tower);
  Rect(img, tx - 0.35, 34, 0.7, 10, tower);
  QPainterPath beacon;
  beacon.addEllipse(QPointF(tx, 34.5), 0.9, 0.9);
  Fill(img, beacon, Rgb{255, 60, 50});

  // Near high-rises with lit windows. Blocks under the dashboard's texts on the
  // left keep their windows sparse so the readings stay legible.
  Rgb block{24, 18, 34};
  // The gap from 44 to 54 shows the tower's foot, which spans 44.9 to 50.1.
  const std::array<Block, 15> near = {{{0, 66, 14, 1},
                                       {13, 76, 12, 2},
                                       {24, 70, 11, 1},
                                       {34, 80, 10, 2},
                                       {54, 66, 11, 3},
                                       {64, 84, 10, 2},
                                       {73, 60, 10, 3},
                                       {83, 88, 9, 2},
                                       {91, 54, 11, 1},
                                       {102, 78, 10, 2},
                                       {111, 64, 13, 3},
                                       {124, 86, 10, 2},
                                       {133, 58, 12, 1},
                                       {145, 76, 12, 3},
                                       {157, 84, 13, 2}}};
  // A generator apart from the stars' keeps the windows in place when the star count changes.
  Lcg windows{77};
  for (const Block& b : near) {
    Rect(img, b.x, b.top, b.width, 128 - b.top, block);
    // Rim light from the afterglow on the right edge.
    Rect(img, b.x + b.width - 1, b.top, 1, 110 - b.top, Rgb{150, 70, 70}, 0.35);
    Rect(img, b.x, b.top, b.width, 1, Rgb{120, 60, 80}, 0.4);
    if (b.style == 1) {
      Rect(img, b.x + b.width / 2 - 0.5, b.top - 4, 1, 4, block);
    } else if (b.style == 3) {
      // Stepped crown.
      Rect(img, b.x + 2, b.top - 3, b.width - 4, 3, block);
      Rect(img, b.x + b.width - 3, b.top - 3, 1, 3, Rgb{150, 70, 70}, 0.3);
    }
    const bool quiet = b.x < 60;
    const double chance = quiet ? 0.18 : 0.42;
    for (double wy = b.top + 3; wy < 108; wy += 3) {
      // Stops short of the last column, which carries the rim light.
      for (double wx = b.x + 2; wx + 1 < b.x + b.width - 1; wx += 2.5) {
        // An unlit window uses one draw and a lit one two, so a changed chance or block reshuffles
        // the windows that follow.
        if (windows.Unit() > chance) continue;
        const Rgb warm = Mix(Rgb{255, 196, 100}, Rgb{255, 236, 170}, windows.Unit());
        // The 2.5 px pitch is snapped to whole columns for crisp windows: a block at 0 with width
        // 14 gets columns 2, 4, 7 and 9.
        Rect(img, std::floor(wx), wy, 1, 1, warm, quiet ? 0.55 : 0.85);
      }
    }
  }

  // Dark foreground: an embankment with a row of street lamps.
  QPainterPath ground;
  ground.moveTo(0, 106);
  for (int x = 0; x <= 170; x += 5) ground.lineTo(x, 106 + 2.5 * std::sin(x * 0.09));
  ground.lineTo(170, 128);
  ground.lineTo(0, 128);
  ground.closeSubpath();
  Shade(img, ground, [](double, double y) {
    // Clamped because Mix extrapolates: the crest rises to row 103.5, above the start of the blend
    // at 106.
    return Mix(Rgb{20, 14, 26}, Rgb{8, 6, 12}, Clamp01((y - 106) / 18));
  });
  for (double lx = 8; lx < 170; lx += 19) {
    Rect(img, lx, 104, 0.8, 6, Rgb{40, 30, 44});
    QPainterPath lamp;
    lamp.addEllipse(QPointF(lx + 0.4, 104), 1.4, 1.0);
    Fill(img, lamp, Rgb{255, 170, 80}, 0.9);
    QPainterPath halo;
    halo.addEllipse(QPointF(lx + 0.4, 105), 4, 3);
    Fill(img, halo, Rgb{255, 150, 70}, 0.15);
  }
  return img;
}

}  // namespace draw
