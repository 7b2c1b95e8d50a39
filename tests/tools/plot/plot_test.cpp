// The telemetry charts: one time axis for all, whatever their values' widths.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include "tools/plot/plot.h"

namespace Unit1 {
namespace {

// Where the plot area of each chart band starts: the first column holding
// a long upright line (the first time grid line; label text is short).
// Grid lines are smoothed, so one may show a pixel to the side.
std::vector<int> PlotLeftEdges(const QImage& image, int bands) {
  constexpr int kTitle = 40;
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
  const std::vector<int> edges = PlotLeftEdges(image, 6);
  ASSERT_GT(edges.front(), 0);
  for (std::size_t i = 1; i < edges.size(); ++i)
    EXPECT_NEAR(edges[i], edges.front(), 1) << "chart " << i << " starts elsewhere";
}

}  // namespace
}  // namespace Unit1
