// racesim: replays a scripted race on the virtual clock and prints the game's
// state after every race tick as CSV, or its split times against another.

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
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/timers.h"
#include "tools/cli/standard_output.h"
#include "tools/replay/script.h"
#include "tools/replay/splits.h"
// Only where they are built: racesim sees no folder it does not link.
#ifdef KESTREL_HAVE_PLOT
#include "tools/plot/plot.h"
#endif
#ifdef KESTREL_HAVE_HANDSET
#include "tools/handset/replay.h"
#include "tools/video/sampler.h"
#include "tools/video/writer.h"
#endif

namespace {

constexpr int kInputError = 2;
constexpr const char* kUsage =
    "usage: racesim [--snap-dir DIR] [--plot FILE.png] [--video FILE | --watch] [--splits OTHER] "
    "SCRIPT";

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
                  "  --plot FILE.png  also draws the race against race time as a PNG, with\n"
                  "                   --splits beside OTHER's\n"
                  "  --video FILE     also writes the race as the handset window shows it,\n"
                  "                   60 frames a second: .mp4, .webm, lossless .mkv, or\n"
                  "                   .png, a lossless animated picture\n"
                  "  --watch          also replays the race in the handset window, from the\n"
                  "                   start at real pace, and closes it at the end; the\n"
                  "                   window's keys study it, and then it stays open:\n"
                  "                     Space             play or pause\n"
                  "                     Left, Right       a second back, on\n"
                  "                     comma, full stop  a frame back, on, paused\n"
                  "                     Down, Up, -, +    slower, faster: 1/4x to 4x\n"
                  "                     Home, End         the first, the last millisecond\n"
                  "  --splits OTHER   prints SCRIPT's split times every 100 m against those of\n"
                  "                   the script OTHER instead of the rows: a table on a\n"
                  "                   terminal, else CSV; only one of the two may be -\n";
  return out.Finish("racesim") ? 0 : 1;
}

// The whole script, from the file or from standard input ("-"); on a read
// error, says why and returns false.
bool ReadScript(const std::string& path, std::string& text) {
  std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) {
    std::cerr << "racesim: cannot read " << path << ": " << std::strerror(errno) << '\n';
    return false;
  }
  char buffer[1 << 16];
  std::size_t got;
  errno = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  const int reason = errno;
  const bool failed = std::ferror(file) != 0;
  if (file != stdin) std::fclose(file);
  if (failed)
    std::cerr << "racesim: cannot read " << path << ": "
              << (reason ? std::strerror(reason) : "read error") << '\n';
  return !failed;
}

// What the command line asks for; a path left empty was not given.
struct Options {
  std::string script_path;
  std::string other_path;  // --splits
  std::string snap_dir;
  std::string plot_path;
  std::string video_path;
  bool watching = false;
};

// Reads the arguments into `options`; an exit code if the program ends here.
std::optional<int> Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help") return Help();
  bool scripted = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--snap-dir" || arg == "--plot" || arg == "--video" || arg == "--splits") {
      std::string& value = arg == "--plot"     ? options.plot_path
                           : arg == "--video"  ? options.video_path
                           : arg == "--splits" ? options.other_path
                                               : options.snap_dir;
      const std::string what = arg == "--snap-dir" ? "a folder"
                               : arg == "--splits" ? "a script"
                                                   : "a file";
      if (!value.empty()) return Usage(arg + " given twice");
      if (i + 1 == argc) return Usage(arg + " needs " + what);
      value = argv[++i];
      if (value.empty()) return Usage(arg + " needs " + what + ", not ''");
    } else if (arg == "--watch") {
      if (options.watching) return Usage(arg + " given twice");
      options.watching = true;
    } else if (!scripted && (arg == "-" || arg.rfind("-", 0) != 0)) {
      options.script_path = arg;
      scripted = true;
    } else if (scripted) {
      return Usage("one script only, not also '" + arg + "'");
    } else {
      return Usage("unknown option '" + arg + "'");
    }
  }
  if (!scripted) return Usage("no script");
  if (!options.video_path.empty() && options.watching)
    return Usage("--video and --watch do not go together");
  if (options.script_path == "-" && options.other_path == "-")
    return Usage("standard input holds one script only, not both");
  return std::nullopt;
}

// The two races of --splits by their files' names, as the split table and
// the plot's legend name them; by their paths where the names are alike.
struct RaceNames {
  std::string race, other;
};

RaceNames NamesOf(const Options& options) {
  const auto name = [](const std::string& path) {
    return path == "-" ? "standard input" : std::filesystem::path(path).filename().string();
  };
  RaceNames names{name(options.script_path), name(options.other_path)};
  if (names.race == names.other) names = {options.script_path, options.other_path};
  return names;
}

using AfterTick = std::function<void(const Unit1::HeadlessGame&)>;

// ---- --plot, where racesim was built with Qt Charts -------------------------

#ifdef KESTREL_HAVE_PLOT
// Gathers a replay's telemetry tick by tick, with the virtual clock's
// milliseconds as they come; race time is set once the start is known.
struct TelemetryRecorder {
  Unit1::Telemetry telemetry;
  std::vector<double> tick_ms;
  double start_ms = 0;  // the first race tick's, less one tick: race time 0
  bool started = false;
  std::string last_clock;
  // The race's outcome has a finishing time, also for an engine that blew
  // in the tick that reached the finish.
  bool finished = false;

  void AfterTick(const Unit1::HeadlessGame& play) {
    const Unit1::Game& game = play.game();
    const Unit1::RaceCar& car = game.car;
    const double ms = static_cast<double>(play.Now());
    if (game.start.Race_On && !started) {
      start_ms = ms - Unit1::Info(Unit1::TimerId::Timer5).interval_ms;
      started = true;
    }
    if (game.start.Race_On) last_clock = game.display.Label1.Str();
    finished = !game.display.finish_time.View().empty();
    tick_ms.push_back(ms);
    telemetry.samples.push_back({0, car.Speed, car.Rpm, car.Gear, car.Dist, car.Heat});
  }

  // Race time runs on from the countdown at the virtual clock's pace, so the
  // first race tick lies at 0.06 s and the countdown before 0.
  Unit1::Telemetry Finish(const std::vector<Unit1::ScriptAction>& actions) {
    auto time_at = [this](double at_ms) { return (at_ms - start_ms) / 1000; };
    for (std::size_t i = 0; i < tick_ms.size(); ++i)
      telemetry.samples[i].time = time_at(tick_ms[i]);
    for (const Unit1::ScriptAction& action : actions) {
      const double at = time_at(static_cast<double>(action.ms));
      if (action.kind == Unit1::ScriptAction::Kind::Key)
        telemetry.clicks.push_back({at, action.key});
      if (action.kind != Unit1::ScriptAction::Kind::Mouse) continue;
      for (const Unit1::MouseEvent& event : action.mouse) {
        if (event.kind != Unit1::MouseEvent::Kind::Press ||
            event.button != Unit1::MouseButton::Left)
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
            << (finished ? ", finished" : ", not finished");
      telemetry.title = title.str();
    }
    return telemetry;
  }
};

// Checks the file before the race, records the race (and the other of
// --splits) and draws it after.
class Plot {
 public:
  explicit Plot(const Options& options) : path_(options.plot_path), names_(NamesOf(options)) {}

  // Before the race: a plot asked for must be a file in a writable folder.
  bool Ready() const {
    if (path_.empty()) return true;
    const std::filesystem::path folder =
        std::filesystem::absolute(std::filesystem::path(path_)).parent_path();
    std::error_code error;
    if (std::filesystem::is_directory(path_, error) ||
        !std::filesystem::is_directory(folder, error) || access(folder.c_str(), W_OK) != 0) {
      std::cerr << "racesim: cannot write the plot " << path_
                << ": not a file name in a writable folder\n";
      return false;
    }
    return true;
  }

  AfterTick Recording() { return RecordingInto(recorder_); }
  AfterTick RecordingOther() { return RecordingInto(other_recorder_); }

  // The plot shows what the races got through, also when a script stops
  // before the finish.
  bool Draw(const std::vector<Unit1::ScriptAction>& actions,
            const std::vector<Unit1::ScriptAction>* other_actions) {
    if (path_.empty()) return true;
    Unit1::Telemetry race = recorder_.Finish(actions);
    std::string problem;
    if (other_actions) {
      Unit1::Telemetry other = other_recorder_.Finish(*other_actions);
      race.name = names_.race;
      other.name = names_.other;
      problem = Unit1::PlotTelemetry(race, other, path_);
    } else {
      problem = Unit1::PlotTelemetry(race, path_);
    }
    if (!problem.empty()) std::cerr << "racesim: " << problem << '\n';
    return problem.empty();
  }

 private:
  AfterTick RecordingInto(TelemetryRecorder& recorder) {
    if (path_.empty()) return {};
    return [&recorder](const Unit1::HeadlessGame& play) { recorder.AfterTick(play); };
  }

  std::string path_;
  RaceNames names_;
  TelemetryRecorder recorder_, other_recorder_;
};

#else

class Plot {
 public:
  explicit Plot(const Options& options) : asked_(!options.plot_path.empty()) {}
  bool Ready() const {
    if (asked_)
      std::cerr << "racesim: --plot is not available: this racesim was built without Qt Charts\n";
    return !asked_;
  }
  AfterTick Recording() { return {}; }
  AfterTick RecordingOther() { return {}; }
  bool Draw(const std::vector<Unit1::ScriptAction>&, const std::vector<Unit1::ScriptAction>*) {
    return true;
  }

 private:
  bool asked_;
};

#endif

// ---- --video and --watch, where racesim was built with the Qt frontend ------

#ifdef KESTREL_HAVE_HANDSET

// Opens the file or the window before the race and plays the race into it;
// with neither asked for, a plain replay.
class Handset {
 public:
  explicit Handset(const Options& options)
      : video_path_(options.video_path), watching_(options.watching) {}

  bool Available() const { return true; }

  // Once the script is known to be good: the file is opened before the race
  // runs, so that a wrong extension or folder is told at once; it appears at
  // its path only once it is whole. An exit code if the program ends here.
  std::optional<int> Prepare() {
    if (!video_path_.empty()) {
      if (!writer_.Open(video_path_, Unit1::kFormClientWidth, Unit1::kFormClientHeight,
                        Unit1::kRefreshesPerSecond)) {
        std::cerr << "racesim: " << writer_.error() << '\n';
        return kInputError;
      }
      // A limit on file size is a full disk to the writer: a failed write
      // with its message, not the end of the process.
      std::signal(SIGXFSZ, SIG_IGN);
      window_system_ = Unit1::WindowSystem::Offscreen();
    }
    if (watching_ && !(window_system_ = Unit1::WindowSystem::OnDesktop())) return 1;
    return std::nullopt;
  }

  std::string Replay(const std::vector<Unit1::ScriptAction>& actions, const std::string& snap_dir,
                     std::ostream& out, const AfterTick& after_tick) {
    if (!video_path_.empty())
      return Unit1::RecordHandsetVideo(actions, snap_dir, writer_, video_path_, out, after_tick);
    if (watching_) return Unit1::WatchHandset(actions, snap_dir, out, after_tick, closed_early_);
    return Unit1::RunScript(actions, snap_dir, out, after_tick);
  }

  void Report() const {
    if (closed_early_) std::cerr << "racesim: the window was closed before the script's end\n";
  }

 private:
  std::string video_path_;
  bool watching_;
  Unit1::video::Writer writer_;
  std::unique_ptr<Unit1::WindowSystem> window_system_;
  bool closed_early_ = false;
};

#else

class Handset {
 public:
  explicit Handset(const Options& options)
      : asked_(!options.video_path.empty() ? "--video"
               : options.watching          ? "--watch"
                                           : "") {}

  bool Available() const {
    if (!asked_.empty())
      std::cerr << "racesim: " << asked_
                << " is not available: this racesim was built without the Qt frontend\n";
    return asked_.empty();
  }
  std::optional<int> Prepare() { return std::nullopt; }
  std::string Replay(const std::vector<Unit1::ScriptAction>& actions, const std::string& snap_dir,
                     std::ostream& out, const AfterTick& after_tick) {
    return Unit1::RunScript(actions, snap_dir, out, after_tick);
  }
  void Report() const {}

 private:
  std::string asked_;
};

#endif

// Snapshots need only the core, and a folder they may write to.
bool SnapFolderReady(const std::string& snap_dir) {
  if (snap_dir.empty()) return true;
  std::error_code error;
  if (!std::filesystem::is_directory(snap_dir, error) || access(snap_dir.c_str(), W_OK) != 0) {
    std::cerr << "racesim: snapshot folder " << snap_dir << " is not a writable folder\n";
    return false;
  }
  return true;
}

// The script's actions, read and checked; none, once the error is told.
std::optional<std::vector<Unit1::ScriptAction>> LoadScript(const std::string& path, bool can_snap) {
  std::string text;
  if (!ReadScript(path, text)) return std::nullopt;
  std::istringstream in(text);
  Unit1::ParsedScript script = Unit1::ParseScript(in, can_snap);
  if (!script.error)
    script.error = Unit1::CheckScriptLength(script.actions, Unit1::kLongestScriptMs);
  if (script.error) {
    std::cerr << script.error->Describe(path) << '\n';
    return std::nullopt;
  }
  return std::move(script.actions);
}

// Everything asked for is checked before the scripts are read, and both
// scripts before anything is written.
int Run(const Options& options) {
  Handset handset(options);
  Plot plot(options);
  if (!handset.Available() || !plot.Ready() || !SnapFolderReady(options.snap_dir))
    return kInputError;

  // The other race is only measured: its snapshots are checked, not taken.
  const bool splitting = !options.other_path.empty();
  std::optional<std::vector<Unit1::ScriptAction>> other;
  if (splitting && !(other = LoadScript(options.other_path, true))) return kInputError;
  const std::optional<std::vector<Unit1::ScriptAction>> script =
      LoadScript(options.script_path, !options.snap_dir.empty());
  if (!script) return kInputError;
  if (const std::optional<int> exit = handset.Prepare()) return *exit;

  // With --splits the rows make way for the table, gathered as the race plays.
  Unit1::Course other_course;
  if (splitting) other_course = Unit1::CourseOf(*other, plot.RecordingOther());
  Unit1::CourseRecorder course;
  AfterTick after_tick = plot.Recording();
  if (splitting)
    after_tick = [&course, plotting = std::move(after_tick)](const Unit1::HeadlessGame& play) {
      course.After(play);
      if (plotting) plotting(play);
    };
  Unit1::StandardOutput out;
  Unit1::DiscardedRows no_rows;
  const std::string failure =
      handset.Replay(*script, options.snap_dir, splitting ? no_rows : out.stream(), after_tick);
  if (splitting && failure.empty()) {
    const std::vector<Unit1::SplitRow> rows = Unit1::CompareSplits(course.course(), other_course);
    const RaceNames names = NamesOf(options);
    out.stream() << (isatty(STDOUT_FILENO) ? Unit1::SplitTableText(rows, names.race, names.other)
                                           : Unit1::SplitTableCsv(rows));
  }
  if (!out.Finish("racesim")) return 1;
  if (!failure.empty()) {
    std::cerr << "racesim: " << failure << '\n';
    return 1;
  }
  handset.Report();
  return plot.Draw(*script, splitting ? &*other : nullptr) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const std::optional<int> exit = Parse(argc, argv, options)) return *exit;
  return Run(options);
}
