#pragma once
// racesim's views of a replay in the handset window itself: a video of it
// drawn offscreen, and the window on the desktop replaying the script. Both
// hand the window what the headless game shows, so the pictures are the
// window's own drawing.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "tools/replay/script.h"
#include "tools/video/writer.h"

namespace Unit1 {

// The Qt application that the window needs, for as long as it lives.
class WindowSystem {
 public:
  // Offscreen, whatever the desktop: for pictures only.
  static std::unique_ptr<WindowSystem> Offscreen();
  // On the desktop; none, after saying why on standard error as
  // "racesim: reason", where no window can be shown.
  static std::unique_ptr<WindowSystem> OnDesktop();
  ~WindowSystem();

 private:
  struct Application;
  explicit WindowSystem(std::unique_ptr<Application> application);
  std::unique_ptr<Application> application_;
};

// Plays the script as RunScript does, rows, snapshots and after_tick
// included, and writes the handset window's refreshes to `writer`, open at
// `path` for the window's size and kRefreshesPerSecond; a progress line on
// a terminal names the file. Returns an empty string or what went
// wrong; the file is whole or not there at all. Needs a WindowSystem.
std::string RecordHandsetVideo(const std::vector<ScriptAction>& actions,
                               const std::string& snap_dir, video::Writer& writer,
                               const std::string& path, std::ostream& out,
                               const std::function<void(const HeadlessGame&)>& after_tick);

// Plays the script as RunScript does, rows, snapshots and after_tick
// included, then replays it in the handset window on the desktop, from the
// start at real pace as the window first shows. The window takes no clicks;
// its keys move the replay (play and pause, seconds and frames back and on,
// speeds, first and last millisecond). Untouched, it closes at the script's
// end; after a key it pauses there and stays until closed. Closed before
// the replay first showed the end, it sets `closed_early`. Needs a
// WindowSystem on the desktop.
std::string WatchHandset(const std::vector<ScriptAction>& actions, const std::string& snap_dir,
                         std::ostream& out,
                         const std::function<void(const HeadlessGame&)>& after_tick,
                         bool& closed_early);

}  // namespace Unit1
