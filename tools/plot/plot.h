#pragma once
// Telemetry of a replayed race as a picture: speed, revolutions, heat, gear,
// distance and the clicks, one chart above the other against race time;
// another race's beside it where one is given.

#include <string>
#include <vector>

namespace Unit1 {

struct TelemetrySample {
  double time;  // race time in seconds; the countdown lies before 0
  double speed, rpm, gear, dist;
  int heat;
};

struct TelemetryClick {
  double time;
  int key;  // 1 to 6, or 0 for a click that is not a key's
};

struct Telemetry {
  std::string title;
  std::vector<TelemetrySample> samples;
  std::vector<TelemetryClick> clicks;
  std::string name = "";  // the race's, in a legend beside another race
};

// Draws the charts into a PNG file. Returns "" or what went wrong.
std::string PlotTelemetry(const Telemetry& telemetry, const std::string& path);
// The same charts with `other`'s speed, revolutions, heat, gear and distance
// drawn on the same axes in a lighter, dashed pen, each line named after its
// race, and the race's clicks alone.
std::string PlotTelemetry(const Telemetry& race, const Telemetry& other, const std::string& path);

}  // namespace Unit1
