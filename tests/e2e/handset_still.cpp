// Shows the handset window on the desktop as a replay of a script leaves it
// at one refresh, and keeps it there until closed: the screen to set beside
// racesim's video of the same moment.
//   handset_still SCRIPT REFRESH

#include <QApplication>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/handset/replay.h"
#include "tools/handset/screen.h"
#include "tools/video/sampler.h"
#include "ui/form1.h"

namespace {

using namespace Unit1;

// Refreshes the screen up to refresh `last`, then stops the replay.
class StopAt : public Sampler {
 public:
  StopAt(Screen& screen, std::int64_t last) : screen_(screen), last_(last) {}
  void Start(HeadlessGame& play) override { screen_.Start(play); }
  std::int64_t Moment(std::int64_t n) const override { return RefreshMoment(n); }
  std::string Look(HeadlessGame&, std::int64_t n) override {
    screen_.Refresh();
    return n == last_ ? kThere : "";
  }
  static constexpr const char* kThere = "there";

 private:
  Screen& screen_;
  std::int64_t last_;
};

}  // namespace

int main(int argc, char** argv) {
  std::int64_t refresh = -1;
  if (argc != 3 ||
      std::from_chars(argv[2], argv[2] + std::string(argv[2]).size(), refresh).ec != std::errc{}) {
    std::fprintf(stderr, "usage: handset_still SCRIPT REFRESH\n");
    return 2;
  }
  std::ifstream file(argv[1]);
  const ParsedScript script = ParseScript(file, false);
  if (!file.is_open() || script.error) {
    std::fprintf(stderr, "handset_still: cannot read the script %s\n", argv[1]);
    return 2;
  }
  const auto window_system = WindowSystem::OnDesktop();
  if (!window_system) return 1;
  TForm1 form{TForm1::Replay{}};
  HandsetScreen screen(form);
  StopAt stop(screen, refresh);
  std::ostringstream rows;
  if (RunScript(script.actions, "", rows, {}, &stop) != StopAt::kThere) {
    std::fprintf(stderr, "handset_still: the script ends before refresh %s\n", argv[2]);
    return 2;
  }
  form.show();
  return QApplication::exec();
}
