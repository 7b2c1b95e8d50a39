// racesim: replays a scripted race on the virtual clock and prints the game's
// state after every race tick as CSV.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/plot.h"
#include "tools/replay.h"

namespace {

constexpr int kInputError = 2;

int Usage() {
  std::cerr << "usage: racesim [--snap-dir DIR] [--plot FILE.png] SCRIPT   (SCRIPT may be - for "
               "standard input)\n";
  return kInputError;
}

#ifdef KESTREL_HAVE_PLOT
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

// The telemetry of a replay from its CSV and the script's clicks. Race time
// runs on from the countdown at the virtual clock's pace, so the first race
// tick lies at 0.06 s and the countdown before 0.
Unit1::Telemetry TelemetryOf(const std::string& csv,
                             const std::vector<Unit1::ScriptAction>& actions) {
  Unit1::Telemetry telemetry;
  std::istringstream rows(csv);
  std::string line;
  std::getline(rows, line);
  const std::vector<std::string> header = Fields(line);
  auto column = [&header](const char* name) {
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return i;
    return header.size();
  };
  const std::size_t ms = column("ms"), race_on = column("Race_On"), speed = column("Speed"),
                    rpm = column("Rpm"), gear = column("Gear"), dist = column("Dist"),
                    heat = column("Heat"), clock = column("Label1");
  std::vector<std::vector<std::string>> table;
  double origin_ms = 0;
  bool started = false;
  while (std::getline(rows, line)) {
    table.push_back(Fields(line));
    if (!started && table.back().size() == header.size() && table.back()[race_on] == "1") {
      origin_ms = std::stod(table.back()[ms]) - 60;
      started = true;
    }
  }
  auto time_at = [origin_ms](double at_ms) { return (at_ms - origin_ms) / 1000; };
  std::string last_clock;
  for (const auto& row : table) {
    if (row.size() != header.size()) continue;
    telemetry.samples.push_back({time_at(std::stod(row[ms])), std::stod(row[speed]),
                                 std::stod(row[rpm]), std::stod(row[gear]), std::stod(row[dist]),
                                 std::stoi(row[heat])});
    if (row[race_on] == "1") last_clock = row[clock];
  }
  for (const Unit1::ScriptAction& action : actions) {
    const double at = time_at(static_cast<double>(action.ms));
    if (action.kind == Unit1::ScriptAction::Kind::Key) telemetry.clicks.push_back({at, action.key});
    if (action.kind != Unit1::ScriptAction::Kind::Mouse) continue;
    for (const Unit1::MouseEvent& event : action.mouse) {
      if (event.kind != Unit1::MouseEvent::Kind::Press || event.button != Unit1::MouseButton::Left)
        continue;
      std::array<bool, Unit1::kKeyCount> everywhere;
      everywhere.fill(true);
      telemetry.clicks.push_back({at, Unit1::KeyAt(event.x, event.y, everywhere)});
    }
  }
  if (!telemetry.samples.empty()) {
    const Unit1::TelemetrySample& end = telemetry.samples.back();
    std::ostringstream title;
    title << "clock " << (last_clock.empty() ? "not started" : last_clock) << ", "
          << static_cast<long long>(end.dist) << " m"
          << (end.dist >= 2000 ? ", finished" : ", not finished");
    telemetry.title = title.str();
  }
  return telemetry;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::string snap_dir, script_path, plot_path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--snap-dir" && i + 1 < argc && snap_dir.empty()) {
      snap_dir = argv[++i];
    } else if (arg == "--plot" && i + 1 < argc && plot_path.empty()) {
      plot_path = argv[++i];
    } else if (script_path.empty() && (arg == "-" || arg.rfind("--", 0) != 0)) {
      script_path = arg;
    } else {
      return Usage();
    }
  }
  if (script_path.empty()) return Usage();

  if (!plot_path.empty()) {
#ifndef KESTREL_HAVE_PLOT
    std::cerr << "racesim: --plot is not available: this racesim was built without Qt Charts\n";
    return kInputError;
#else
    const std::filesystem::path folder =
        std::filesystem::absolute(std::filesystem::path(plot_path)).parent_path();
    std::error_code error;
    if (std::filesystem::is_directory(plot_path, error) ||
        !std::filesystem::is_directory(folder, error) || access(folder.c_str(), W_OK) != 0) {
      std::cerr << "racesim: cannot write the plot " << plot_path
                << ": not a file name in a writable folder\n";
      return kInputError;
    }
#endif
  }

  if (!snap_dir.empty()) {
    std::error_code error;
    if (!std::filesystem::is_directory(snap_dir, error) || access(snap_dir.c_str(), W_OK) != 0) {
      std::cerr << "racesim: snapshot folder " << snap_dir << " is not a writable folder\n";
      return kInputError;
    }
  }

  std::ifstream file;
  if (script_path != "-") {
    file.open(script_path);
    if (!file) {
      std::cerr << "racesim: cannot read " << script_path << '\n';
      return kInputError;
    }
  }
  std::istream& in = script_path == "-" ? std::cin : file;
  const Unit1::ParsedScript script = Unit1::ParseScript(in, !snap_dir.empty());
  if (script.error) {
    std::cerr << "racesim: " << script_path << ":" << script.error->line << ": "
              << script.error->message << '\n';
    return kInputError;
  }
  if (plot_path.empty()) {
    const std::string failure = Unit1::RunScript(script.actions, snap_dir, std::cout);
    if (!failure.empty()) {
      std::cerr << "racesim: " << failure << '\n';
      return 1;
    }
    return 0;
  }
  // The same CSV goes out; the plot is drawn from it once the race has run,
  // also when the script stops before the finish.
  std::ostringstream csv;
  const std::string failure = Unit1::RunScript(script.actions, snap_dir, csv);
  std::cout << csv.str();
  if (!failure.empty()) {
    std::cerr << "racesim: " << failure << '\n';
    return 1;
  }
#ifdef KESTREL_HAVE_PLOT
  if (const std::string problem =
          Unit1::PlotTelemetry(TelemetryOf(csv.str(), script.actions), plot_path);
      !problem.empty()) {
    std::cerr << "racesim: " << problem << '\n';
    return 1;
  }
#endif
  return 0;
}
