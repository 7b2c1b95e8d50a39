// racesim: replays a scripted race on the virtual clock and prints the game's
// state after every race tick as CSV.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/plot.h"
#include "tools/replay.h"

namespace {

// The exit code for arguments, files and scripts refused before the race runs; a failure from then
// on gives 1.
constexpr int kInputError = 2;

int Usage() {
  std::cerr << "usage: racesim [--snap-dir DIR] [--plot FILE.png] SCRIPT   (SCRIPT may be - for "
               "standard input)\n";
  return kInputError;
}

#ifdef KESTREL_HAVE_PLOT
// Gathers a replay's telemetry tick by tick, with the virtual clock's
// milliseconds as they come; race time is set once the start is known.
struct TelemetryRecorder {
  Unit1::Telemetry telemetry;
  // Grows in step with telemetry.samples: entry i is the time of sample i, which Finish relies on.
  std::vector<double> tick_ms;
  double start_ms = 0;  // the first race tick's, less one tick: race time 0
  bool started = false;
  std::string last_clock;

  void AfterTick(const Unit1::HeadlessGame& play) {
    const Unit1::Game& game = play.game;
    const double ms = static_cast<double>(play.Now());
    // Taken once, so race time 0 stays put: a first race tick at 3240 ms sets it at 3180. If the
    // race never starts, start_ms stays 0 and times are plain seconds of the virtual clock.
    if (game.Race_On && !started) {
      start_ms = ms - 60;
      started = true;
    }
    // Read only while the race is on, so the title gets the last text seen during it.
    if (game.Race_On) last_clock = play.form.Text(Unit1::Control::Label1);
    tick_ms.push_back(ms);
    // The time is a placeholder until Finish, as ticks of the countdown come before the start is
    // known.
    telemetry.samples.push_back({0, game.Speed, game.Rpm, game.Gear, game.Dist, game.Heat});
  }

  // Race time runs on from the countdown at the virtual clock's pace, so the
  // first race tick lies at 0.06 s and the countdown before 0.
  Unit1::Telemetry Finish(const std::vector<Unit1::ScriptAction>& actions) {
    // With the start at 3180 ms, a tick at 1180 lies at -2 s.
    auto time_at = [this](double at_ms) { return (at_ms - start_ms) / 1000; };
    for (std::size_t i = 0; i < tick_ms.size(); ++i)
      telemetry.samples[i].time = time_at(tick_ms[i]);
    for (const Unit1::ScriptAction& action : actions) {
      const double at = time_at(static_cast<double>(action.ms));
      if (action.kind == Unit1::ScriptAction::Kind::Key)
        telemetry.clicks.push_back({at, action.key});
      if (action.kind != Unit1::ScriptAction::Kind::Mouse) continue;
      for (const Unit1::MouseEvent& event : action.mouse) {
        // Only the press counts, or the release would mark the same click again.
        if (event.kind != Unit1::MouseEvent::Kind::Press ||
            event.button != Unit1::MouseButton::Left)
          continue;
        // Every flag is set, whatever the state of the game at that moment, so the place alone
        // decides the key.
        std::array<bool, Unit1::kKeyCount> everywhere;
        everywhere.fill(true);
        telemetry.clicks.push_back({at, Unit1::KeyAt(event.x, event.y, everywhere)});
      }
    }
    // Without a sample there is no last state to describe, and the title stays empty. Metres are
    // cut, not rounded, so 1999.7 reads "1999 m, not finished" and not 2000.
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
};
#endif

}  // namespace

// Arguments, output places and script are all checked before RunScript, so a refused input prints
// no rows. Messages go to standard error, which keeps standard output for the CSV.
int main(int argc, char** argv) {
  std::string snap_dir, script_path, plot_path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that is repeated or lacks its value fails this test and, as it starts with "--",
    // ends in the usage message.
    if (arg == "--snap-dir" && i + 1 < argc && snap_dir.empty()) {
      snap_dir = argv[++i];
    } else if (arg == "--plot" && i + 1 < argc && plot_path.empty()) {
      plot_path = argv[++i];
    } else if (script_path.empty() && (arg == "-" || arg.rfind("--", 0) != 0)) {
      // Only names starting with "--" are refused, so "-x" is taken as a file name.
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
    // Made absolute first, because a bare name such as "race.png" has an empty parent path; this
    // way the current folder is checked.
    const std::filesystem::path folder =
        std::filesystem::absolute(std::filesystem::path(plot_path)).parent_path();
    std::error_code error;
    // With an error code passed in, a path that does not exist gives false here and not an
    // exception.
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

  // Declared out here because `in` may refer to it until the script is parsed.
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
  // Stays empty when no plot is asked for.
  std::function<void(const Unit1::HeadlessGame&)> after_tick;
#ifdef KESTREL_HAVE_PLOT
  // after_tick holds a reference to it and Finish needs it after the replay, so it has to live in
  // this scope.
  TelemetryRecorder recorder;
  if (!plot_path.empty())
    after_tick = [&recorder](const Unit1::HeadlessGame& play) { recorder.AfterTick(play); };
#endif
  const std::string failure = Unit1::RunScript(script.actions, snap_dir, std::cout, after_tick);
  if (!failure.empty()) {
    std::cerr << "racesim: " << failure << '\n';
    return 1;
  }
#ifdef KESTREL_HAVE_PLOT
  // The plot shows what the race got through, also when the script stops
  // before the finish.
  if (!plot_path.empty()) {
    if (const std::string problem =
            Unit1::PlotTelemetry(recorder.Finish(script.actions), plot_path);
        !problem.empty()) {
      std::cerr << "racesim: " << problem << '\n';
      return 1;
    }
  }
#endif
  return 0;
}
