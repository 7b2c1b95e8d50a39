// Faults in handlers and the end of the program.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include <stdexcept>

#include "assets/pictures.h"
#include "tests/ui/ui_test_support.h"
#include "ui/application.h"

namespace {

using kestrel::testing::RunEventLoopUntil;

// Exercises the application object around the windows: errors thrown in handlers, the end of the
// event loop, the choice of display platform and the window icons. The fault tests swap a timer's
// callback for one that throws, wake the timer and run the loop until the error box shows the
// outcome. The platform cases pass an environment in as plain data, while the MissingDisplay test
// changes the process environment and puts it back. The cast is unchecked, so the test program
// must have created its qApp as a kestrel::Application.
kestrel::Application& App() {
  return *static_cast<kestrel::Application*>(qApp);
}

// Counts boxes on screen, not boxes in existence: a hidden QMessageBox adds nothing.
int VisibleMessageBoxes() {
  int boxes = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    boxes += qobject_cast<QMessageBox*>(widget) && widget->isVisible();
  return boxes;
}

class Faults : public ::testing::Test {
 protected:
  void SetUp() override { program_ = kestrel::testing::StartProgram(); }
  // The error box is reached through the application, which outlives program_, so a box left open
  // would still be visible in the next test.
  void TearDown() override {
    if (App().ErrorBox()) App().ErrorBox()->hide();
  }
  std::unique_ptr<kestrel::Program> program_;
};

TEST_F(Faults, AnErrorInATimerHandlerIsShownAndTheTimerKeepsFiring) {
  int calls = 0;
  program_->Form1.Timer5.SetCallback([&] {
    ++calls;
    // Just the first call throws. Reaching three calls therefore proves that the timer was
    // delivered twice more after the error.
    if (calls == 1) throw std::runtime_error("Floating point division by zero");
  });
  // The stand-in handler has work whatever the game holds.
  program_->Form1.Timer5.SetResting(false);
  ASSERT_TRUE(RunEventLoopUntil([&] { return calls >= 3; }, 3000));
  QMessageBox* box = App().ErrorBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->text(), QStringLiteral("Floating point division by zero"));
  EXPECT_EQ(box->windowTitle(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

TEST_F(Faults, AHandlerThatKeepsFailingLeavesOneBoxShowingTheLatestError) {
  int calls = 0;
  program_->Form1.Timer3.SetCallback([&] {
    ++calls;
    throw std::runtime_error("failure " + std::to_string(calls));
  });
  // The stand-in handler has work whatever the game holds.
  program_->Form1.Timer3.SetResting(false);
  ASSERT_TRUE(RunEventLoopUntil([&] { return calls >= 20; }, 3000));
  // Stops the failures so that calls and the box text stay in step: after 20 calls the box must
  // read "failure 20", not an earlier number.
  program_->Form1.Timer3.SetEnabled(false);
  EXPECT_EQ(VisibleMessageBoxes(), 1);
  ASSERT_NE(App().ErrorBox(), nullptr);
  EXPECT_EQ(App().ErrorBox()->text(), QStringLiteral("failure %1").arg(calls));
  // A modal box would block input to the handset window for as long as the handler keeps failing.
  EXPECT_FALSE(App().ErrorBox()->isModal());
}

TEST_F(Faults, AnErrorOfAnyKindIsCaught) {
  bool thrown = false;
  program_->Form1.Timer1.SetCallback([&] {
    if (!thrown) {
      thrown = true;
      // An int carries no message and does not derive from std::exception, so a catch of that type
      // alone would miss it. With no text to compare, the test asks just for a box that is not
      // empty.
      throw 42;
    }
  });
  // The stand-in handler has work whatever the game holds.
  program_->Form1.Timer1.SetResting(false);
  ASSERT_TRUE(
      RunEventLoopUntil([&] { return App().ErrorBox() && App().ErrorBox()->isVisible(); }, 3000));
  EXPECT_FALSE(App().ErrorBox()->text().isEmpty());
}

class ClosingTheHandsetWindow : public ::testing::TestWithParam<bool> {};

TEST_P(ClosingTheHandsetWindow, EndsTheEventLoop) {
  auto program = kestrel::testing::StartProgram();
  program->Form1.show();
  if (GetParam()) program->Form1.Button1Click();
  ASSERT_EQ(program->Form2.isVisible(), GetParam());
  bool timed_out = false;
  // Closing has to happen inside exec(), so it is queued to run 100 ms after the loop begins.
  QTimer::singleShot(100, &program->Form1, [&] { program->Form1.close(); });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  // Turns a loop that does not end into a failure instead of a hang: after 5 seconds it leaves
  // with code 1, which also fails the check for 0.
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    timed_out = true;
    QCoreApplication::exit(1);
  });
  watchdog.start(5000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(timed_out);
}

// With true, the About window is still visible when the handset window closes, and the loop must
// end all the same.
INSTANTIATE_TEST_SUITE_P(AboutWindow, ClosingTheHandsetWindow, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "WhileAboutIsOpen" : "Alone");
                         });

struct PlatformCase {
  const char* name;
  kestrel::DisplayEnvironment environment;  // QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY
  kestrel::PlatformChoice choice;           // platform to set, why no window can be shown
};

// GoogleTest finds this by argument lookup and prints the three variables for a failing row.
void PrintTo(const PlatformCase& row, std::ostream* out) {
  *out << "QT_QPA_PLATFORM=" << row.environment.platform << " DISPLAY=" << row.environment.x11
       << " WAYLAND_DISPLAY=" << row.environment.wayland;
}

constexpr char kNoDisplay[] =
    "No display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set.";
constexpr char kNoX11[] = "No display to show the window on: DISPLAY is not set.";
constexpr char kNoWayland[] = "No display to show the window on: WAYLAND_DISPLAY is not set.";

// An empty platform means nothing has to be set, either because the environment already names one
// or because no window can be shown; in the second case the message says why. With both displays
// and no choice, "xcb" is set. A list passes if one entry has its display: "wayland;xcb" works
// with DISPLAY alone. If none has, the message follows the first entry that is not empty, so
// ";xcb" reports DISPLAY.
const PlatformCase kPlatformCases[] = {
    {"XOnly", {"", ":0", ""}, {"xcb", ""}},
    {"WaylandOnly", {"", "", "wayland-0"}, {"wayland", ""}},
    {"BothGoesThroughXWayland", {"", ":1", "wayland-0"}, {"xcb", ""}},
    {"BothWithWaylandChosen", {"wayland", ":1", "wayland-0"}, {"", ""}},
    {"BothWithXChosen", {"xcb", ":1", "wayland-0"}, {"", ""}},
    {"BothWithOffscreenChosen", {"offscreen", ":1", "wayland-0"}, {"", ""}},
    {"Neither", {"", "", ""}, {"", kNoDisplay}},
    {"XChosenWithoutX", {"xcb", "", "wayland-0"}, {"", kNoX11}},
    {"WaylandChosenWithoutWayland", {"wayland", ":0", ""}, {"", kNoWayland}},
    {"WaylandVariantChosenWithoutWayland", {"wayland-egl", ":0", ""}, {"", kNoWayland}},
    {"XChosenWithOptions", {"xcb:nograb", ":0", ""}, {"", ""}},
    {"OffscreenChosenWithNeither", {"offscreen", "", ""}, {"", ""}},
    {"ListFallsBackToX", {"wayland;xcb", ":0", ""}, {"", ""}},
    {"ListWithNeither", {"wayland;xcb", "", ""}, {"", kNoWayland}},
    {"ListWithAnEmptyEntry", {";xcb", "", "wayland-0"}, {"", kNoX11}},
};

class PlatformChoiceTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(PlatformChoiceTest, FollowsTheDisplaysAndAnExplicitChoice) {
  const kestrel::PlatformChoice choice = kestrel::ChoosePlatform(GetParam().environment);
  EXPECT_EQ(choice.platform, GetParam().choice.platform);
  EXPECT_EQ(choice.missing, GetParam().choice.missing);
}

INSTANTIATE_TEST_SUITE_P(Environments, PlatformChoiceTest, ::testing::ValuesIn(kPlatformCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Takes three readings under changed variables, restores them and then checks, so that a failed
// expectation leaves the environment as the later tests need it.
TEST(MissingDisplay, IsReportedForTheX11PlatformWithoutDisplay) {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const QByteArray display = qgetenv("DISPLAY");
  qputenv("QT_QPA_PLATFORM", "xcb");
  qunsetenv("DISPLAY");
  const auto without = kestrel::MissingDisplay();
  qputenv("DISPLAY", ":5");
  const auto with = kestrel::MissingDisplay();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qunsetenv("DISPLAY");
  const auto offscreen = kestrel::MissingDisplay();
  qputenv("QT_QPA_PLATFORM", platform);
  // qgetenv returns a null array for an unset variable and an empty one for a variable set to
  // nothing, so an unset DISPLAY is unset again.
  if (display.isNull())
    qunsetenv("DISPLAY");
  else
    qputenv("DISPLAY", display);
  EXPECT_TRUE(without.has_value());
  EXPECT_FALSE(with.has_value());
  EXPECT_FALSE(offscreen.has_value());
}

// Task switchers show the window icon: the game's own, at every size it is
// drawn at, on both windows.
TEST(WindowIcon, BothWindowsShowTheGameIconAtEveryDrawnSize) {
  const auto program = kestrel::testing::StartProgram();
  for (const QWidget* window : {static_cast<const QWidget*>(&program->Form1),
                                static_cast<const QWidget*>(&program->Form2)}) {
    const QIcon icon = window->windowIcon();
    for (int size : kestrel::pictures::kIconSizes) {
      // Both sides are converted to one pixel format, so the comparison is about colours and not
      // about how each image is stored.
      const QImage drawn = QImage(QString::fromLatin1(kestrel::pictures::Icon(size)))
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      // A picture that fails to load has size 0x0 and stops the test here, before it is compared
      // with the icon.
      ASSERT_EQ(drawn.size(), QSize(size, size)) << "no icon picture of " << size;
      EXPECT_EQ(icon.pixmap(QSize(size, size))
                    .toImage()
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                drawn)
          << window->objectName().toStdString() << " at " << size;
    }
  }
  EXPECT_FALSE(QGuiApplication::desktopFileName().isEmpty());
}

}  // namespace
