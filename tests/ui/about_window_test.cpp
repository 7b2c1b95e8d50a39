// The About window: showing, hiding, its link, its frame and its layout.

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QUrl>

#include <functional>

#include "game/keypad.h"
#include "game/layout.h"
#include "tests/ui/ui_test_support.h"

namespace {

using kestrel::testing::Click;
using kestrel::testing::RunEventLoopFor;
using Unit2::TForm2;

// Counts the About windows the user can see. Hidden top-level widgets are still in Qt's list, so
// the type alone is not enough. Each match adds the bool as 0 or 1.
int VisibleAboutWindows() {
  int windows = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    windows += dynamic_cast<TForm2*>(widget) != nullptr && widget->isVisible();
  return windows;
}

// Each test gets a fresh fixture, and so its own program with only Form1 shown. A test that needs
// the About window opens it through ClickAbout(), as a user would.
class AboutWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = kestrel::testing::StartProgram();
    program_->Form1.show();
  }
  TForm2& about() { return program_->Form2; }
  void ClickAbout() { program_->Form1.Button1.click(); }

  std::unique_ptr<kestrel::Program> program_;
};

TEST_F(AboutWindow, IsHiddenAtStart) {
  EXPECT_FALSE(about().isVisible());
}

TEST_F(AboutWindow, TwoClicksOnAboutLeaveOneWindowInFront) {
  ClickAbout();
  ClickAbout();
  // Showing and activating a window are finished by events, so the loop must run before the active
  // window is checked.
  RunEventLoopFor(50);
  EXPECT_TRUE(about().isVisible());
  EXPECT_EQ(VisibleAboutWindows(), 1);
  EXPECT_EQ(QApplication::activeWindow(), &about());
}

TEST_F(AboutWindow, HandsetWindowKeepsRunningWhileItIsOpen) {
  const Unit1::Point start = Unit1::KeyCentre(5);
  kestrel::testing::Click(program_->Form1, {start.x, start.y});
  ClickAbout();
  const kestrel::PreciseTimer& tick = program_->Form1.Timer5;
  // Counted after About opens: two further deliveries show that the timer goes on, where a single
  // one might already have been pending.
  const auto before = tick.Deliveries();
  ASSERT_TRUE(
      kestrel::testing::RunEventLoopUntil([&] { return tick.Deliveries() >= before + 2; }, 2000));
  EXPECT_TRUE(about().isVisible());
}

struct HideCase {
  const char* name;
  std::function<void(TForm2&)> hide;
};

class HidingAbout : public AboutWindow, public ::testing::WithParamInterface<HideCase> {};

TEST_P(HidingAbout, HidesItAndAboutShowsItAgainWhereItWas) {
  ClickAbout();
  // Moved off its default place, so that a window placed afresh on the second show would fail the
  // position check.
  about().move(300, 240);
  RunEventLoopFor(20);
  GetParam().hide(about());
  RunEventLoopFor(20);
  EXPECT_FALSE(about().isVisible());
  ClickAbout();
  RunEventLoopFor(20);
  EXPECT_TRUE(about().isVisible());
  EXPECT_EQ(about().pos(), QPoint(300, 240));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HidingAbout,
    ::testing::Values(HideCase{"OkButton", [](TForm2& f) { f.Button1.click(); }},
                      HideCase{"FrameCloseButton", [](TForm2& f) { f.close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Stands in for the desktop's browser.
class Browser : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public Q_SLOTS:
  // Qt finds this slot by the string "Open" at run time. Renaming it or taking it out of the slots
  // section would still compile, but links would no longer arrive here.
  void Open(const QUrl& url) { opened.append(url); }
};

TEST_F(AboutWindow, LinkOpensTheAddressItShows) {
  Browser browser;
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "Open");
  ClickAbout();
  Click(about().Label4, about().Label4.rect().center());
  // The handler is registered for the whole process, so it is removed before the ASSERT below,
  // which returns from the test when it fails.
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

  ASSERT_EQ(browser.opened.size(), 1);
  const QUrl url = browser.opened.front();
  EXPECT_EQ(url.toString(), about().Label4.text());
  // The host comes from the build's configuration, so below it is only required to be non-empty,
  // while scheme, path and query are fixed.
  EXPECT_EQ(url.toString(), QStringLiteral(KESTREL_FORUM_ADDRESS));
  EXPECT_EQ(url.scheme(), QStringLiteral("http"));
  EXPECT_FALSE(url.host().isEmpty());
  EXPECT_EQ(url.path(), QStringLiteral("/index.php"));
  EXPECT_EQ(url.query(), QStringLiteral("showforum=71"));
  EXPECT_TRUE(about().isVisible()) << "the About window stays open";
}

TEST_F(AboutWindow, LinkReactsOnlyToALeftClickReleasedOverIt) {
  Browser browser;
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "Open");
  ClickAbout();
  QLabel& link = about().Label4;
  Click(link, link.rect().center(), Qt::RightButton);
  kestrel::testing::SendMouse(link, QEvent::MouseButtonPress, Qt::LeftButton, {2, 2});
  // Pressed inside the label but released at x = -20, 20 pixels left of its edge, so this must not
  // count as a click.
  kestrel::testing::SendMouse(link, QEvent::MouseButtonRelease, Qt::LeftButton, {-20, 2});
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  EXPECT_TRUE(browser.opened.isEmpty());
}

TEST_F(AboutWindow, LinkWithoutABrowserChangesNothingOnScreen) {
  ClickAbout();
  RunEventLoopFor(20);
  // Taken once About is up, so any widget missing from this list, such as a message box, was made
  // by the click.
  const QWidgetList before = QApplication::topLevelWidgets();
  Click(about().Label4, about().Label4.rect().center());
  RunEventLoopFor(50);
  int visible = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    EXPECT_TRUE(before.contains(widget));
    visible += widget->isVisible();
  }
  // The two are Form1 and the About window.
  EXPECT_EQ(visible, 2);
}

// Compares two bools for every descendant, so it fails both when another widget accepts focus and
// when Button1 does not.
TEST_F(AboutWindow, OnlyTheOkButtonTakesTheFocus) {
  for (QWidget* child : about().findChildren<QWidget*>())
    EXPECT_EQ(child->focusPolicy() != Qt::NoFocus, child == &about().Button1)
        << child->metaObject()->className();
}

// ---- Layout on screens of other resolutions ------------------------------------

class AboutLayout : public ::testing::TestWithParam<double> {};

TEST_P(AboutLayout, EveryControlFitsInsideTheWindow) {
  TForm2 about(GetParam());
  const QRect client = about.rect();
  // The link is left out: its width follows the configured forum host.
  for (QLabel* label : {&about.Label1, &about.Label2, &about.Label3}) {
    EXPECT_TRUE(client.contains(label->geometry())) << label->text().toStdString();
    // The size hint is the width the text needs in the label's current font.
    EXPECT_GE(label->width(), label->sizeHint().width()) << "text cut off";
  }
  EXPECT_TRUE(client.contains(about.Button1.geometry()));
  // The credit and the button share the bottom line without overlapping.
  EXPECT_LT(about.Label3.geometry().right(), about.Button1.geometry().left());
  // QRect's bottom() is top + height - 1: a label at 10 that is 20 high ends at 29, so a link
  // starting at 30 passes.
  EXPECT_LT(about.Label2.geometry().bottom(), about.Label4.geometry().top());
}

TEST_P(AboutLayout, GrowsWithTheScreenResolution) {
  TForm2 about(GetParam());
  const double ratio = GetParam() / 96.0;
  const int width = Unit1::kForm2Window.client_width;
  const int title = Unit1::Form2Control("Label2").font.size;
  // The 20% leaves room for rounding and font metrics. At 144 dpi the ratio is 1.5, so widths from
  // 1.2 to 1.8 times the design pass and an unscaled window fails.
  EXPECT_NEAR(about.width(), width * ratio, width * ratio * 0.2);
  EXPECT_NEAR(about.Label2.font().pixelSize(), title * ratio, title * ratio * 0.2);
}

INSTANTIATE_TEST_SUITE_P(Dpi, AboutLayout, ::testing::Values(96.0, 120.0, 144.0, 192.0));

TEST(AboutLayoutAtDesignResolution, IsExactlyAsDesigned) {
  TForm2 about(96.0);
  EXPECT_EQ(about.Scale(), 1.0);
  EXPECT_EQ(about.size(),
            QSize(Unit1::kForm2Window.client_width, Unit1::kForm2Window.client_height));
  const Unit1::ControlRect ok = Unit1::Form2Control("Button1").rect;
  EXPECT_EQ(about.Button1.geometry(), QRect(ok.left, ok.top, ok.width, ok.height));
  const Unit1::ControlRect link = Unit1::Form2Control("Label4").rect;
  // Only the position is compared, since the link's width depends on the configured address.
  EXPECT_EQ(about.Label4.pos(), QPoint(link.left, link.top));
}

}  // namespace

#include "about_window_test.moc"
