#pragma once
// racesim's views of a replay in the handset window itself: a video of it
// drawn offscreen, and the window on the desktop playing the script at real
// pace. Both drive the window's own drawing from the headless game.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/replay.h"
#include "tools/video.h"

namespace Unit1 {

// Plays the script as RunScript does, rows, snapshots and after_tick
// included, and writes the handset window's refreshes to `writer`, open for the
// window's size; `name` labels the progress line on a terminal. Returns an
// empty string or what went wrong; the file is whole or not there at all.
std::string RecordHandsetVideo(const std::vector<ScriptAction>& actions,
                               const std::string& snap_dir, video::Writer& writer,
                               const std::string& name, std::ostream& out,
                               const std::function<void(const HeadlessGame&)>& after_tick);

// Why the handset window cannot be shown here, as "racesim: reason" on
// standard error, and false; true when it can. Asked before the replay.
bool PrepareToWatch();

// Plays the script as RunScript does, rows, snapshots and after_tick
// included, showing the handset window at real
// pace until the script's end, when it closes. The window takes no clicks.
// `closed_early` says whether its user closed it before then, which stops
// the replay there.
std::string WatchHandset(const std::vector<ScriptAction>& actions, const std::string& snap_dir,
                         std::ostream& out,
                         const std::function<void(const HeadlessGame&)>& after_tick,
                         bool& closed_early);

}  // namespace Unit1
