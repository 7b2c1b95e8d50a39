/*
 * Runs a headless game's replay through the handset window and films it. RecordHandsetVideo stacks
 * the window, a HandsetScreen over it and a sampler, then hands the sampler to RunScript; Start
 * hooks the window to the game's events, and Shot draws it into one buffer used again for each
 * picture. A WindowSystem has to exist first, since the window is a Qt widget.
 */
#include "tools/handset/replay.h"

#include <QApplication>

#include <filesystem>

#include "tools/cli/progress_line.h"
#include "tools/handset/screen.h"
#include "tools/video/sampler.h"
#include "ui/application.h"
#include "ui/form1.h"

namespace Unit1 {

HandsetScreen::HandsetScreen(TForm1& form)
    : form_(form), picture_(kFormClientWidth, kFormClientHeight, QImage::Format_RGB32) {}

namespace {

// The game was created before the window that replays it: its first frame
// is shown as the window shows its own, then every event's display.
void FollowGame(TForm1& form, HeadlessGame& play) {
  form.Show(play.display(), Painter::FormCreate);
  // The callback keeps references to both, so neither may go away while the game can still fire
  // events.
  play.after_event = [&form, &play](Painter painter) { form.Show(play.display(), painter); };
}

}  // namespace

void HandsetScreen::Start(HeadlessGame& play) {
  FollowGame(form_, play);
}

Screen::Picture HandsetScreen::Shot() {
  // Drawn straight from the window's state, not from its last paint, so
  // that no event loop, and no frame timer of its own, runs in between.
  form_.render(&picture_, QPoint(), QRegion(),
               QWidget::DrawWindowBackground | QWidget::DrawChildren);
  // The picture points into picture_ and is no copy: the next Shot overwrites its pixels. The
  // stride is in bytes, though the pixels are 32-bit words.
  return {reinterpret_cast<const std::uint32_t*>(picture_.constBits()),
          static_cast<std::ptrdiff_t>(picture_.bytesPerLine())};
}

struct WindowSystem::Application {
  explicit Application(bool on_desktop)
      : application(on_desktop ? std::make_unique<kestrel::Application>(argc, argv)
                               : std::make_unique<QApplication>(argc, argv)) {}
  int argc = 1;
  char name[8] = "racesim";
  char* argv[2] = {name, nullptr};
  // Declared last, so built after argc and argv and destroyed before them: Qt refers to both for
  // as long as the application lives.
  std::unique_ptr<QApplication> application;
};

WindowSystem::WindowSystem(std::unique_ptr<Application> application)
    : application_(std::move(application)) {}

WindowSystem::~WindowSystem() = default;

std::unique_ptr<WindowSystem> WindowSystem::Offscreen() {
  // Qt picks its platform while the application is constructed, so this has to come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  kestrel::KeepFixedPixels();
  return std::unique_ptr<WindowSystem>(new WindowSystem(std::make_unique<Application>(false)));
}

std::unique_ptr<WindowSystem> WindowSystem::OnDesktop() {
  if (!kestrel::PrepareToShowWindows("racesim")) return nullptr;
  return std::unique_ptr<WindowSystem>(new WindowSystem(std::make_unique<Application>(true)));
}

std::string RecordHandsetVideo(const std::vector<ScriptAction>& actions,
                               const std::string& snap_dir, video::Writer& writer,
                               const std::string& path, std::ostream& out,
                               const std::function<void(const HeadlessGame&)>& after_tick) {
  TForm1 form{TForm1::Replay{}};
  HandsetScreen screen(form);
  ProgressLine progress;
  // The last action's time counts as the script's end; an empty script ends at 0.
  const std::int64_t end_ms = actions.empty() ? 0 : actions.back().ms;
  const std::string name = std::filesystem::path(path).filename().string();
  VideoSampler sampler(screen, writer, end_ms, progress, "racesim: " + name);
  if (std::string failure = RunScript(actions, snap_dir, out, after_tick, &sampler);
      !failure.empty())
    return failure;
  return sampler.Finish();
}

}  // namespace Unit1
