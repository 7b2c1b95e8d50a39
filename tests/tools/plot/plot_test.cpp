// The telemetry charts: one time axis for all, whatever their values' widths,
// and a second race drawn beside the first.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/plot/plot.h"

namespace Unit1 {
namespace {

constexpr int kTitle = 40;
constexpr int kBands = 6;

// Where the plot area of each chart band starts: the first column holding
// a long upright line (the first time grid line; label text is short).
// Grid lines are smoothed, so one may show a pixel to the side.
std::vector<int> PlotLeftEdges(const QImage& image, int bands) {
  const int band_height = (image.height() - kTitle) / bands;
  std::vector<int> edges;
  for (int band = 0; band < bands; ++band) {
    const int top = kTitle + band * band_height;
    int edge = -1;
    for (int x = 0; x < image.width() && edge < 0; ++x) {
      int run = 0, longest = 0;
      for (int y = top; y < top + band_height; ++y) {
        run = image.pixel(x, y) == qRgb(255, 255, 255) ? 0 : run + 1;
        longest = std::max(longest, run);
      }
      if (longest >= band_height / 3) edge = x;
    }
    edges.push_back(edge);
  }
  return edges;
}

TEST(Plot, EveryChartSharesOneTimeAxis) {
  // Values of very different widths on the charts' own axes: 500 km/h,
  // thirty thousand revolutions and revolutions below zero, six gears.
  Telemetry telemetry{"clock 0:00", {}, {{0.5, 5}, {1.0, 3}}};
  for (int i = 0; i <= 200; ++i) {
    const double t = -2 + 0.1 * i;
    telemetry.samples.push_back(
        {t, 25.0 * i / 10, i % 20 == 0 ? 30000.0 : -1500.0 + 40 * i, double(i / 40), 10.0 * i, i});
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("race.png");
  ASSERT_EQ(PlotTelemetry(telemetry, path.toStdString()), "");
  const QImage image(path);
  ASSERT_FALSE(image.isNull());
  const std::vector<int> edges = PlotLeftEdges(image, kBands);
  ASSERT_GT(edges.front(), 0);
  for (std::size_t i = 1; i < edges.size(); ++i)
    EXPECT_NEAR(edges[i], edges.front(), 1) << "chart " << i << " starts elsewhere";
}

// A race at a steady speed for ten seconds, covering ground at that pace.
Telemetry Steady(const std::string& name, double speed) {
  Telemetry telemetry{"clock " + name, {}, {{0.2, 5}}, name};
  for (int i = 0; i <= 100; ++i)
    telemetry.samples.push_back({0.1 * i, speed, 5000, 3, speed / 36 * i, 10});
  return telemetry;
}

// The row of the speed chart holding the most pixels of the colour, and how
// many it holds.
struct Row {
  int y = -1, pixels = 0;
};
Row FullestRow(const QImage& image, QRgb colour) {
  const int band_height = (image.height() - kTitle) / kBands;
  Row fullest;
  for (int y = kTitle; y < kTitle + band_height; ++y) {
    int pixels = 0;
    for (int x = 0; x < image.width(); ++x) pixels += image.pixel(x, y) == colour;
    if (pixels > fullest.pixels) fullest = {y, pixels};
  }
  return fullest;
}

TEST(Plot, DrawsASecondRaceBesideTheFirstInALighterPen) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Telemetry slow = Steady("slow", 100), quick = Steady("quick", 200);
  const QString one = dir.filePath("one.png"), two = dir.filePath("two.png");
  ASSERT_EQ(PlotTelemetry(slow, one.toStdString()), "");
  ASSERT_EQ(PlotTelemetry(slow, quick, two.toStdString()), "");
  const QImage alone(one), beside(two);
  ASSERT_FALSE(alone.isNull());
  ASSERT_FALSE(beside.isNull());
  EXPECT_EQ(beside.size(), alone.size());

  // The speed's pen, and the same colour halfway to white.
  const QRgb pen = qRgb(20, 90, 200), lighter = qRgb(137, 172, 227);
  const Row race = FullestRow(beside, pen), other = FullestRow(beside, lighter);
  EXPECT_GT(race.pixels, 500) << "the race's line across the chart";
  EXPECT_GT(other.pixels, 300) << "the other race's dashed line across the chart";
  EXPECT_LT(other.pixels, race.pixels) << "dashed";
  EXPECT_LT(other.y, race.y) << "twice as fast: higher on the same axis";
  EXPECT_EQ(FullestRow(alone, lighter).pixels, 0) << "one race: no other pen";
  EXPECT_GT(FullestRow(alone, pen).pixels, 500);
  EXPECT_EQ(PlotLeftEdges(beside, kBands), PlotLeftEdges(alone, kBands));
}

}  // namespace
}  // namespace Unit1
