// racesim: replays a scripted race on the virtual clock and prints the game's
// state after every race tick as CSV.

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/timers.h"
#include "tools/cli/standard_output.h"
#include "tools/handset/replay.h"
#include "tools/plot/plot.h"
#include "tools/replay/script.h"
#include "tools/video/sampler.h"
#include "tools/video/writer.h"

namespace {

// Returned for bad arguments, an unusable destination or a bad script, all found before the race
// starts. A failure from opening the desktop window onwards gives 1 instead.
constexpr int kInputError = 2;
constexpr const char* kUsage =
    "usage: racesim [--snap-dir DIR] [--plot FILE.png] [--video FILE | --watch] SCRIPT";

// Hands back the exit status so that main can report and leave in one return statement. The
// message goes to standard error, which keeps it out of any CSV.
int Usage(const std::string& problem) {
  std::cerr << "racesim: " << problem << "; " << kUsage << '\n';
  return kInputError;
}

int Help() {
  Unit1::StandardOutput out;
  out.stream() << kUsage
               << "\n"
                  "Replays a scripted race on the virtual clock and prints the game's state\n"
                  "after every race tick as CSV. SCRIPT may be - for standard input.\n"
                  "  --snap-dir DIR   the writable folder that 'snap' actions write to\n"
                  "  --plot FILE.png  also draws the race against race time as a PNG\n"
                  "  --video FILE     also writes the race as the handset window shows it,\n"
                  "                   60 frames a second: .mp4, .webm, lossless .mkv, or\n"
                  "                   .png, a lossless animated picture\n"
                  "  --watch          also plays the race in the handset window at real pace\n";
  // Help text that could not be written out counts as a failure, so the status depends on Finish.
  return out.Finish("racesim") ? 0 : 1;
}

// The whole script, from the file or from standard input ("-"); on a read
// error, says why and returns false.
bool ReadScript(const std::string& path, std::string& text) {
  // A file really called "-" can still be read by giving it as "./-".
  std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) {
    std::cerr << "racesim: cannot read " << path << ": " << std::strerror(errno) << '\n';
    return false;
  }
  char buffer[1 << 16];
  std::size_t got;
  // Cleared so that an old value is not taken for the cause of a read error; if it is still 0
  // after a failure, the message falls back to "read error".
  errno = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  // Copied at once, because fclose below may change errno.
  const int reason = errno;
  // fread returns 0 both at the end of the file and on an error, and ferror tells the two apart.
  // It has to be asked while the stream is still open.
  const bool failed = std::ferror(file) != 0;
  if (file != stdin) std::fclose(file);
  if (failed)
    std::cerr << "racesim: cannot read " << path << ": "
              << (reason ? std::strerror(reason) : "read error") << '\n';
  // After a failure `text` may still hold the part that was read, so callers must go by the
  // result.
  return !failed;
}

#ifdef KESTREL_HAVE_PLOT
// Gathers a replay's telemetry tick by tick, with the virtual clock's
// milliseconds as they come; race time is set once the start is known.
struct TelemetryRecorder {
  // Grows in step with tick_ms, one entry in each per tick; Finish pairs them by index.
  Unit1::Telemetry telemetry;
  std::vector<double> tick_ms;
  double start_ms = 0;  // the first race tick's, less one tick: race time 0
  bool started = false;
  // Label1's text at the latest tick with Race_On set; empty means that no such tick came.
  std::string last_clock;

  void AfterTick(const Unit1::HeadlessGame& play) {
    const Unit1::Game& game = play.game();
    const Unit1::RaceCar& car = game.car;
    const double ms = static_cast<double>(play.Now());
    if (game.start.Race_On && !started) {
      // With a 60 ms interval and the first race tick at 4260 ms, start_ms is 4200, and that tick
      // gets (4260 - 4200) / 1000 = 0.06 s.
      start_ms = ms - Unit1::Info(Unit1::TimerId::Timer5).interval_ms;
      started = true;
    }
    if (game.start.Race_On) last_clock = game.display.Label1.Str();
    tick_ms.push_back(ms);
    // The time stays 0 until Finish fills it in, since countdown ticks are recorded before
    // start_ms is known.
    telemetry.samples.push_back({0, car.Speed, car.Rpm, car.Gear, car.Dist, car.Heat});
  }

  // Race time runs on from the countdown at the virtual clock's pace, so the
  // first race tick lies at 0.06 s and the countdown before 0.
  Unit1::Telemetry Finish(const std::vector<Unit1::ScriptAction>& actions) {
    // If the race never started, start_ms is still 0 and the times are plain seconds of the
    // virtual clock.
    auto time_at = [this](double at_ms) { return (at_ms - start_ms) / 1000; };
    for (std::size_t i = 0; i < tick_ms.size(); ++i)
      telemetry.samples[i].time = time_at(tick_ms[i]);
    // Key actions and left presses become marks on the plot. A scripted click holds a press and a
    // release but adds one mark, from its press.
    for (const Unit1::ScriptAction& action : actions) {
      const double at = time_at(static_cast<double>(action.ms));
      if (action.kind == Unit1::ScriptAction::Kind::Key)
        telemetry.clicks.push_back({at, action.key});
      if (action.kind != Unit1::ScriptAction::Kind::Mouse) continue;
      for (const Unit1::MouseEvent& event : action.mouse) {
        if (event.kind != Unit1::MouseEvent::Kind::Press ||
            event.button != Unit1::MouseButton::Left)
          continue;
        // The recorder keeps no record of the keys' flags at each tick, so the lookup is made with
        // every flag set.
        std::array<bool, Unit1::kKeyCount> everywhere;
        everywhere.fill(true);
        telemetry.clicks.push_back({at, Unit1::KeyAt(event.x, event.y, everywhere)});
      }
    }
    // Without a tick there is no last sample to describe, and back() on an empty vector is
    // undefined; the title then stays as it was.
    if (!telemetry.samples.empty()) {
      const Unit1::TelemetrySample& end = telemetry.samples.back();
      std::ostringstream title;
      // The cast drops the fraction, so 12.9 is titled "12 m", while the finish test below uses
      // the full distance.
      title << "clock " << (last_clock.empty() ? "not started" : last_clock) << ", "
            << static_cast<long long>(end.dist) << " m"
            << (end.dist >= Unit1::kRaceMetres ? ", finished" : ", not finished");
      telemetry.title = title.str();
    }
    // Returns a copy and leaves the clicks in the member, so a second call would add them again.
    return telemetry;
  }
};
#endif

}  // namespace

// Arguments, destinations and the script are checked before the race runs, so an input error comes
// without a single CSV row.
int main(int argc, char** argv) {
  std::string snap_dir, script_path, plot_path, video_path;
  bool snapping = false, plotting = false, scripted = false, filming = false, watching = false;
  // A separate first pass lets --help win over mistakes elsewhere on the line, and even where it
  // stands as another option's value.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") return Help();
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--snap-dir" || arg == "--plot" || arg == "--video") {
      // The two references pick the flag and the path of the same option, so the three options
      // share the checks below; --snap-dir is the fallback of both choices.
      bool& given = arg == "--plot" ? plotting : arg == "--video" ? filming : snapping;
      std::string& value = arg == "--plot" ? plot_path : arg == "--video" ? video_path : snap_dir;
      const std::string what = arg == "--snap-dir" ? "a folder" : "a file";
      if (given) return Usage(arg + " given twice");
      if (i + 1 == argc) return Usage(arg + " needs " + what);
      // The next argument is taken whatever it looks like: "--plot --watch" names a plot file
      // "--watch".
      value = argv[++i];
      given = true;
      // Catches a value such as "$FILE" with the shell variable unset.
      if (value.empty()) return Usage(arg + " needs " + what + ", not ''");
    } else if (arg == "--watch") {
      if (watching) return Usage(arg + " given twice");
      watching = true;
    } else if (!scripted && (arg == "-" || arg.rfind("-", 0) != 0)) {
      script_path = arg;
      scripted = true;
    } else if (scripted) {
      return Usage("one script only, not also '" + arg + "'");
    } else {
      return Usage("unknown option '" + arg + "'");
    }
  }
  if (!scripted) return Usage("no script");
  if (filming && watching) return Usage("--video and --watch do not go together");
#ifndef KESTREL_HAVE_HANDSET
  // The options are parsed in every build, so here they are reported as unavailable rather than
  // unknown.
  if (filming || watching) {
    std::cerr << "racesim: " << (filming ? "--video" : "--watch")
              << " is not available: this racesim was built without the Qt frontend\n";
    return kInputError;
  }
#endif

  if (plotting) {
#ifndef KESTREL_HAVE_PLOT
    std::cerr << "racesim: --plot is not available: this racesim was built without Qt Charts\n";
    return kInputError;
#else
    // Made absolute first because a bare "race.png" has an empty parent path; this way its folder
    // is the current one.
    const std::filesystem::path folder =
        std::filesystem::absolute(std::filesystem::path(plot_path)).parent_path();
    std::error_code error;
    // With an error_code, is_directory reports trouble as false instead of throwing, so a missing
    // folder ends in the message below.
    if (std::filesystem::is_directory(plot_path, error) ||
        !std::filesystem::is_directory(folder, error) || access(folder.c_str(), W_OK) != 0) {
      std::cerr << "racesim: cannot write the plot " << plot_path
                << ": not a file name in a writable folder\n";
      return kInputError;
    }
#endif
  }

  if (snapping) {
    std::error_code error;
    if (!std::filesystem::is_directory(snap_dir, error) || access(snap_dir.c_str(), W_OK) != 0) {
      std::cerr << "racesim: snapshot folder " << snap_dir << " is not a writable folder\n";
      return kInputError;
    }
  }

  std::string text;
  if (!ReadScript(script_path, text)) return kInputError;
  std::istringstream in(text);
  // Passing `snapping` makes a 'snap' without --snap-dir a script error with its line number, told
  // before the race.
  const Unit1::ParsedScript script = Unit1::ParseScript(in, snapping);
  if (script.error) {
    std::cerr << "racesim: " << script_path << ":" << script.error->line << ": "
              << script.error->message << '\n';
    return kInputError;
  }

#ifdef KESTREL_HAVE_HANDSET
  // The file is opened before the race runs, so that a wrong extension or
  // folder is told at once; it appears at its path only once it is whole.
  Unit1::video::Writer writer;
  if (filming && !writer.Open(video_path, Unit1::kFormClientWidth, Unit1::kFormClientHeight,
                              Unit1::kRefreshesPerSecond)) {
    std::cerr << "racesim: " << writer.error() << '\n';
    return kInputError;
  }
  // A limit on file size is a full disk to the writer: a failed write with
  // its message, not the end of the process.
  if (filming) std::signal(SIGXFSZ, SIG_IGN);
  std::unique_ptr<Unit1::WindowSystem> window_system;
  if (filming) window_system = Unit1::WindowSystem::Offscreen();
  if (watching && !(window_system = Unit1::WindowSystem::OnDesktop())) return 1;
#endif
  // Stays empty without --plot; RunScript tests it before calling.
  std::function<void(const Unit1::HeadlessGame&)> after_tick;
#ifdef KESTREL_HAVE_PLOT
  // The callback holds a reference to this recorder, so it must live until the run is over.
  TelemetryRecorder recorder;
  if (plotting)
    after_tick = [&recorder](const Unit1::HeadlessGame& play) { recorder.AfterTick(play); };
#endif
  Unit1::StandardOutput out;
  std::string failure;
#ifdef KESTREL_HAVE_HANDSET
  bool closed_early = false;
  if (filming)
    failure = Unit1::RecordHandsetVideo(script.actions, snap_dir, writer, video_path, out.stream(),
                                        after_tick);
  else if (watching)
    failure = Unit1::WatchHandset(script.actions, snap_dir, out.stream(), after_tick, closed_early);
  else
#endif
    failure = Unit1::RunScript(script.actions, snap_dir, out.stream(), after_tick);
  // Asked before `failure` is looked at: if the output could not be finished, the run's own
  // message is dropped.
  if (!out.Finish("racesim")) return 1;
  if (!failure.empty()) {
    std::cerr << "racesim: " << failure << '\n';
    return 1;
  }
#ifdef KESTREL_HAVE_HANDSET
  // Closing the window early is not a failure: the status stays 0 and a requested plot is still
  // drawn.
  if (closed_early) std::cerr << "racesim: the window was closed before the script's end\n";
#endif
#ifdef KESTREL_HAVE_PLOT
  // The plot shows what the race got through, also when the script stops
  // before the finish.
  if (plotting) {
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
