#pragma once
// Telemetry of a replayed race as a picture: speed, revolutions, heat, gear,
// distance and the clicks, one chart above the other against race time.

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
};

// Draws the charts into a PNG file. Returns "" or what went wrong.
std::string PlotTelemetry(const Telemetry& telemetry, const std::string& path);

}  // namespace Unit1
