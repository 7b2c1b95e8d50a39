/*
 * Draws the telemetry of one race, or of two on the same axes, as a column of charts and saves it
 * as a PNG. Both PlotTelemetry overloads lead to Draw, which finds a time range common to all
 * charts, builds a chart for each quantity and one for the clicks, stacks them in a scene, lines
 * up their plot areas and renders the scene into an image. Series pass to their chart and charts
 * to the scene, which frees them when Draw returns. The result is an empty string, or a message if
 * the image could not be saved.
 */
#include "tools/plot/plot.h"

#include <QApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace Unit1 {
namespace {

constexpr int kWidth = 1400;
constexpr int kChartHeight = 230;
// Pixels: with the six charts Draw makes, the image is 1400 wide and 40 + 6 * 230 = 1420 high.
constexpr int kTitleHeight = 40;

// Qt needs an application object for its charts: the handset window's,
// where racesim films or shows the race too, for a process holds only one;
// else its own, and as none is shown, a run without a display renders
// offscreen.
QApplication& Application() {
  if (auto* window_system = qobject_cast<QApplication*>(QCoreApplication::instance()))
    return *window_system;
  // Static, because Qt refers to argc and argv for the application's whole life. Later calls find
  // the application through instance() above and never get here again.
  static int argc = 1;
  static char name[] = "racesim";
  static char* argv[] = {name, nullptr};
  // Has to precede the QApplication, whose constructor picks the platform; a value already in the
  // environment is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt's notes about the desktop session would only clutter racesim's errors.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug, info and warning messages are dropped; the handler stays in place for the rest of the
    // process.
    if (type == QtCriticalMsg || type == QtFatalMsg)
      std::fprintf(stderr, "racesim: %s\n", message.toLocal8Bit().constData());
  });
  static QApplication app(argc, argv);
  return app;
}

struct Range {
  double low, high;
};

// The races drawn: the first, and the one beside it if any.
struct Races {
  const Telemetry& race;
  // Null when one race is drawn alone. Both races are only borrowed for the call.
  const Telemetry* other;
};

// Shows `see` every sample of both races.
template <typename See>
void EverySample(const Races& races, See see) {
  for (const Telemetry* telemetry : {&races.race, races.other})
    if (telemetry)
      for (const TelemetrySample& s : telemetry->samples) see(s);
}

Range TimeRange(const Races& races) {
  // The range covers at least 0 to 1, so a race without samples still gets an axis of some width.
  // Times below zero widen it to the left.
  double low = 0, high = 1;
  EverySample(races, [&](const TelemetrySample& s) {
    low = std::min(low, s.time);
    high = std::max(high, s.time);
  });
  // Only the first race's clicks count here, as only they are drawn.
  for (const TelemetryClick& c : races.race.clicks) {
    low = std::min(low, c.time);
    high = std::max(high, c.time);
  }
  return {low, high};
}

using Quantity = std::function<double(const TelemetrySample&)>;

QLineSeries* Line(const Telemetry& telemetry, const Quantity& y, const QString& name,
                  const QColor& colour, Qt::PenStyle style = Qt::SolidLine) {
  // Handed out without an owner until Chart adds it to a chart.
  auto* series = new QLineSeries;
  series->setName(name);
  for (const TelemetrySample& s : telemetry.samples) series->append(s.time, y(s));
  QPen pen(colour);
  pen.setWidthF(1.6);
  pen.setStyle(style);
  series->setPen(pen);
  return series;
}

// The colour halfway to white: the other race's, lighter than the race's.
QColor Faded(const QColor& colour) {
  // For example (20, 90, 200) becomes (137, 172, 227).
  return QColor((colour.red() + 255) / 2, (colour.green() + 255) / 2, (colour.blue() + 255) / 2);
}

// A quantity's line: alone, under its own name; beside another race's,
// each named after its race.
std::vector<QAbstractSeries*> Lines(const Races& races, const Quantity& y, const QString& name,
                                    const QString& quantity, const QColor& colour) {
  // `name` serves the single line, as in "speed (km/h)"; `quantity` is the shorter stem that a
  // race's name is appended to when there are two.
  if (!races.other) return {Line(races.race, y, name, colour)};
  const auto named = [&](const Telemetry& telemetry) {
    return quantity + " (" + QString::fromStdString(telemetry.name) + ")";
  };
  return {Line(races.race, y, named(races.race), colour),
          Line(*races.other, y, named(*races.other), Faded(colour), Qt::DashLine)};
}

// A dashed level across the whole time range.
QLineSeries* Level(Range time, double y, const QString& name, const QColor& colour) {
  auto* series = new QLineSeries;
  series->setName(name);
  series->append(time.low, y);
  series->append(time.high, y);
  QPen pen(colour);
  pen.setStyle(Qt::DashLine);
  pen.setWidthF(1.4);
  series->setPen(pen);
  return series;
}

// Takes over the series. With `nice`, Qt may round the y range and choose its ticks; without it
// the range stays exact with a tick at every unit, which suits whole-number values such as gears:
// 0 to 6 gives 7 ticks.
QChart* Chart(Range time, Range y, const QString& y_title,
              const std::vector<QAbstractSeries*>& series, bool nice = true) {
  auto* chart = new QChart;
  chart->setMargins(QMargins(6, 2, 10, 2));
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->legend()->setAlignment(Qt::AlignTop);
  // Whole seconds on the time axis, at most about a dozen of them labelled.
  const int step =
      std::max(1, static_cast<int>(std::ceil((std::ceil(time.high) - std::floor(time.low)) / 12)));
  // Both ends fall on multiples of the step, so every label is a whole second. From -2 to 61.5 s
  // the span is 64, the step ceil(64 / 12) = 6, low -6 and steps 12: an axis from -6 to 66 with 13
  // ticks.
  const double low = step * std::floor(time.low / step);
  const int steps = static_cast<int>(std::ceil((time.high - low) / step));
  auto* x_axis = new QValueAxis;
  x_axis->setRange(low, low + steps * step);
  x_axis->setTickCount(steps + 1);
  x_axis->setTitleText("race time (s)");
  x_axis->setLabelFormat("%.0f");
  auto* y_axis = new QValueAxis;
  y_axis->setRange(y.low, y.high);
  if (nice)
    y_axis->applyNiceNumbers();
  else
    y_axis->setTickCount(static_cast<int>(y.high - y.low) + 1);
  y_axis->setTitleText(y_title);
  // Labels right-aligned in a fixed-width font.
  y_axis->setLabelFormat("%6.0f");
  y_axis->setLabelsFont(QFont("Liberation Mono", 9));
  // The axes join the chart before the loop below, since a series can attach only to an axis of
  // its own chart, and only once it is in that chart itself.
  chart->addAxis(x_axis, Qt::AlignBottom);
  chart->addAxis(y_axis, Qt::AlignLeft);
  for (QAbstractSeries* s : series) {
    chart->addSeries(s);
    s->attachAxis(x_axis);
    s->attachAxis(y_axis);
  }
  return chart;
}

double Highest(const Races& races, const Quantity& y, double at_least) {
  // `at_least` keeps the scale from shrinking around small values: if no speed exceeds 100, the
  // top is 100 * 1.05 = 105, before any rounding by the axis.
  double high = at_least;
  EverySample(races, [&](const TelemetrySample& s) { high = std::max(high, y(s)); });
  return high * 1.05;
}

std::vector<QAbstractSeries*> With(std::vector<QAbstractSeries*> series, QAbstractSeries* more) {
  series.push_back(more);
  return series;
}

std::string Draw(const Races& races, const std::string& path) {
  // Needed before the first chart or font is made.
  Application();
  const Telemetry& telemetry = races.race;
  const Range time = TimeRange(races);
  auto speed = [](const TelemetrySample& s) { return s.speed; };
  auto rpm = [](const TelemetrySample& s) { return s.rpm; };
  auto heat = [](const TelemetrySample& s) { return static_cast<double>(s.heat); };
  auto gear = [](const TelemetrySample& s) { return s.gear; };
  auto dist = [](const TelemetrySample& s) { return s.dist; };

  std::vector<QChart*> charts;
  charts.push_back(Chart(time, {0, Highest(races, speed, 100)}, "km/h",
                         Lines(races, speed, "speed (km/h)", "speed", QColor(20, 90, 200))));
  // Starts at zero and drops only if some sample's rpm is negative, so such a line isn't cut off.
  double rpm_low = 0;
  EverySample(races, [&](const TelemetrySample& s) { rpm_low = std::min(rpm_low, s.rpm); });
  charts.push_back(
      Chart(time, {rpm_low, Highest(races, rpm, 10000)}, "rpm",
            With(Lines(races, rpm, "revolutions (rpm)", "revolutions", QColor(200, 90, 20)),
                 Level(time, 9000, "9000: above it the engine heats", QColor(200, 0, 0)))));
  // A fixed range, unlike the measured ones, with room for the level at 250 however cool the
  // engine stays.
  charts.push_back(
      Chart(time, {0, 260}, "heat",
            With(Lines(races, heat, "heat", "heat", QColor(180, 30, 30)),
                 Level(time, 250, "250: above it the engine blows", QColor(0, 0, 0)))));
  charts.push_back(
      Chart(time, {0, 6}, "gear", Lines(races, gear, "gear", "gear", QColor(60, 140, 60)), false));
  charts.push_back(Chart(time, {0, Highest(races, dist, 100)}, "m",
                         Lines(races, dist, "distance (m)", "distance", QColor(90, 60, 160))));

  struct Mark {
    // Serves twice: it selects the clicks that belong to this mark and is the height they are
    // drawn at.
    int key;
    const char* name;
    QColor colour;
    QScatterSeries::MarkerShape shape;
  };
  const Mark marks[] = {
      {1, "key 1: down", QColor(200, 40, 40), QScatterSeries::MarkerShapeTriangle},
      {2, "key 2: throttle", QColor(40, 40, 40), QScatterSeries::MarkerShapeRectangle},
      {3, "key 3: up", QColor(40, 150, 40), QScatterSeries::MarkerShapeTriangle},
      {4, "key 4: lane left", QColor(120, 120, 200), QScatterSeries::MarkerShapeCircle},
      {5, "key 5: start", QColor(200, 150, 0), QScatterSeries::MarkerShapeStar},
      {6, "key 6: lane right", QColor(120, 120, 200), QScatterSeries::MarkerShapeCircle},
      {0, "other click", QColor(150, 150, 150), QScatterSeries::MarkerShapeCircle},
  };
  std::vector<QAbstractSeries*> click_series;
  for (const Mark& mark : marks) {
    auto* series = new QScatterSeries;
    series->setName(mark.name);
    series->setColor(mark.colour);
    series->setBorderColor(mark.colour);
    series->setMarkerShape(mark.shape);
    series->setMarkerSize(8);
    // A click of key 4 at 12.5 s becomes the point (12.5, 4).
    for (const TelemetryClick& c : telemetry.clicks)
      if (c.key == mark.key) series->append(c.time, mark.key);
    // An unused key would still take up a legend entry. The series has no chart to own it yet, so
    // it is deleted by hand.
    if (series->count() == 0) {
      delete series;
      continue;
    }
    click_series.push_back(series);
  }
  // One unit above key 6 keeps its markers clear of the top edge.
  charts.push_back(Chart(time, {0, 7}, "key", click_series, false));

  QGraphicsScene scene;
  const int height = kTitleHeight + kChartHeight * static_cast<int>(charts.size());
  scene.setSceneRect(0, 0, kWidth, height);
  scene.setBackgroundBrush(Qt::white);
  const std::string title_text = races.other
                                     ? telemetry.name + ": " + telemetry.title + "    against " +
                                           races.other->name + ": " + races.other->title
                                     : telemetry.title;
  auto* title = scene.addText(QString::fromStdString(title_text), QFont("Liberation Sans", 16));
  title->setPos(10, 4);
  for (std::size_t i = 0; i < charts.size(); ++i) {
    charts[i]->setGeometry(0, kTitleHeight + kChartHeight * static_cast<double>(i), kWidth,
                           kChartHeight);
    // From here the scene owns the chart, and with it the chart's series and axes.
    scene.addItem(charts[i]);
  }
  // Axis labels of different widths would give each chart its own plot
  // area: one for all keeps the time axes in line.
  QCoreApplication::processEvents();
  // The plot area common to all is bounded by the innermost edges: lefts of 60 and 72 give 72, so
  // the widest labels still fit. The layout pass just before is what makes plotArea() meaningful.
  double left = 0, right = kWidth;
  for (const QChart* chart : charts) {
    left = std::max(left, chart->plotArea().left());
    right = std::min(right, chart->plotArea().right());
  }
  for (QChart* chart : charts) {
    const QRectF area = chart->plotArea();
    // Only left and right are shared; each chart keeps its own top and height. The second
    // processEvents lets the new areas settle before rendering.
    chart->setPlotArea(QRectF(left, area.top(), right - left, area.height()));
  }
  QCoreApplication::processEvents();
  QImage image(kWidth, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is saved. Scene and image have the same
    // size, so nothing is scaled.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter);
  }
  // The format is PNG whatever the path's extension.
  if (!image.save(QString::fromStdString(path), "PNG")) return "cannot write " + path;
  return "";
}

}  // namespace

std::string PlotTelemetry(const Telemetry& telemetry, const std::string& path) {
  return Draw({telemetry, nullptr}, path);
}

std::string PlotTelemetry(const Telemetry& race, const Telemetry& other, const std::string& path) {
  // The order of the races matters: `race` gets the solid lines and the click chart, `other` the
  // faded dashed lines.
  return Draw({race, &other}, path);
}

}  // namespace Unit1
