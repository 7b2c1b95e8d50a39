// The handset window as a player sees it: what each pixel shows, what the
// dashboard reads, and how mouse input reaches the keys.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPainter>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "game/layout.h"
#include "game/timers.h"
#include "race/keys.h"
#include "road/scene.h"
#include "tests/ui/ui_test_support.h"
#include "ui/pictures.h"

namespace {

using kestrel::testing::Click;
using kestrel::testing::RunEventLoopFor;
using kestrel::testing::RunEventLoopUntil;
using kestrel::testing::SendMouse;
using Unit1::TForm1;

// RGB32 has no alpha of its own and reads back as fully opaque, so these pixels compare equal to
// qRgb() values and to palette colours taken with rgb().
QImage Grab(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A missing picture is recorded as a failure but the null image is still returned, so callers
// assert on its size, height or nullness before they read pixels from it.
QImage RawPicture(const char* name) {
  QImage picture = kestrel::LoadPicture(QStringLiteral(":/pictures/") + QLatin1String(name));
  EXPECT_FALSE(picture.isNull()) << name << " is missing from the program's pictures";
  return picture;
}

QImage Backdrop() {
  QImage picture = kestrel::LoadJpegPicture(QStringLiteral(":/pictures/backdrop.jpg"));
  EXPECT_FALSE(picture.isNull()) << "backdrop.jpg is missing from the program's pictures";
  return picture;
}

// The road of the window's game, painted apart from the window.
Unit1::RoadCanvas RoadOf(const Unit1::TForm1& form) {
  // Paints from the game's current display, so the result matches a grab only while no event has
  // changed the road between the two.
  Unit1::RoadCanvas canvas;
  Unit1::PaintRoad(form.game().display.road, canvas);
  return canvas;
}

// A control's rectangle in the handset's layout.
QRect Rect(std::string_view name) {
  // An unknown name fails the test without ending it: the caller goes on with a default rectangle.
  // For a found control, right() and bottom() give the last pixel inside, as QRect defines them,
  // so the first row below is bottom() + 1.
  const Unit1::ControlLayout* control = Unit1::FindControl(Unit1::kForm1Controls, name);
  EXPECT_TRUE(control) << name;
  const Unit1::ControlRect r = control ? control->rect : Unit1::ControlRect{};
  return {r.left, r.top, r.width, r.height};
}

// The alpha byte is forced to 255, because QImage::pixel returns opaque values for the grabbed
// window and the two are compared as whole numbers.
QRgb CanvasPixel(const Unit1::RoadCanvas& canvas, int column, int row) {
  return canvas.Pixel(column, row) | 0xFF000000u;
}

// Gives each test a freshly started program with its handset window shown, so no key press or
// dashboard write carries over from one test to the next.
class HandsetWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = kestrel::testing::StartProgram();
    form().show();
  }
  TForm1& form() { return program_->Form1; }
  QRgb WindowColour() { return form().palette().color(QPalette::Button).rgb(); }
  // Shows the game's display with fields changed, as an event could leave it.
  template <typename Field, typename Value>
  void Show(Field Unit1::Display::*field, Value value) {
    // The game's display is copied at the first call only. Later calls add to that copy, so
    // several fields can be changed one after another: a test may set Image18_Top, then Label6,
    // then Label7, and the window shows all three. The game's own display is left as it was, and
    // what it changes after the first call does not reach the copy.
    if (!shown_) shown_ = form().game().display;
    (*shown_).*field = value;
    form().Show(*shown_, Unit1::Painter::Mouse);
  }

  std::optional<Unit1::Display> shown_;

  // Owns the window that form() refers to, so form() may be used only once SetUp has run.
  std::unique_ptr<kestrel::Program> program_;
};

// ---- Right after start ------------------------------------------------------

struct StartReading {
  const char* what;
  // Reads the control in the window rather than the game's state, so a value the game holds but
  // never shows would fail here.
  std::function<QString(TForm1&)> shown;
  const char* expected;
};

// The parameter comes from WithParamInterface and not from TestWithParam, because HandsetWindow
// already derives from ::testing::Test and a second Test base would be ambiguous.
class DashboardAtStart : public HandsetWindow,
                         public ::testing::WithParamInterface<StartReading> {};

TEST_P(DashboardAtStart, ReadsAsBeforeAnyClick) {
  // The timers run from creation; idle ticks must leave the dashboard alone.
  RunEventLoopFor(200);
  // The expected texts are UTF-8 bytes, which matters for the Cyrillic caption; fromUtf8 is right
  // for the plain digits as well.
  EXPECT_EQ(GetParam().shown(form()), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Readings, DashboardAtStart,
    ::testing::Values(StartReading{"gear", [](TForm1& f) { return f.Label8.Text(); }, "0"},
                      StartReading{"speed", [](TForm1& f) { return f.Label7.Text(); }, "0 km/h"},
                      StartReading{"revolutions", [](TForm1& f) { return f.Label2.Text(); }, "0"},
                      StartReading{"clock", [](TForm1& f) { return f.Label1.Text(); }, "0:0"},
                      StartReading{"countdown", [](TForm1& f) { return f.Label6.Text(); }, "0"},
                      StartReading{"distance", [](TForm1& f) { return f.Edit4.text(); }, "0"},
                      StartReading{"message", [](TForm1& f) { return f.Label5.Text(); }, ""},
                      StartReading{
                          "heat", [](TForm1& f) { return QString::number(f.ProgressBar1.value()); },
                          "0"},
                      StartReading{"distance caption", [](TForm1& f) { return f.Label4.Text(); },
                                   "Расстояние (м)"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter's name, so
      // "distance caption" has to become "distance_caption".
      std::string name = info.param.what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

TEST_F(HandsetWindow, AtStartOnlyTheStraightCarIsShown) {
  RunEventLoopFor(100);
  EXPECT_TRUE(form().Image2.visible);
  EXPECT_FALSE(form().Image3.visible);
  EXPECT_FALSE(form().Image4.visible);
  EXPECT_TRUE(form().Label6.visible);
}

// ---- What the pixels show ----------------------------------------------------

TEST_F(HandsetWindow, HandsetShowsItsOwnPixelsAndTheWindowColourForPureWhite) {
  const QImage handset = RawPicture("handset.bmp");
  ASSERT_FALSE(handset.isNull());
  const QImage shot = Grab(form());
  const QRect road = form().Image1.geometry;
  // Counts the pure white pixels met. Without the check after the loop, a picture with no white in
  // it would pass and the window colour would go untested.
  int white = 0;
  // Rows from the distance box's caption down belong to its strip.
  for (int y = 0; y < std::min(Rect("Label4").top(), handset.height()); ++y)
    for (int x = 0; x < std::min(shot.width(), handset.width()); ++x) {
      // The road's rectangle is left out because the control there covers the handset picture;
      // what it shows is compared with the painted canvas in a test of its own.
      if (road.contains(x, y)) continue;
      const QRgb picture = handset.pixel(x, y);
      // Only 255, 255, 255 lets the window through. A pixel of 254, 255, 255 counts as part of the
      // picture and must appear unchanged.
      const bool is_white = qRed(picture) == 255 && qGreen(picture) == 255 && qBlue(picture) == 255;
      white += is_white;
      ASSERT_EQ(shot.pixel(x, y), is_white ? WindowColour() : picture) << "at " << x << "," << y;
    }
  EXPECT_GT(white, 0);
}

TEST_F(HandsetWindow, HandsetLastRowIsNotShown) {
  const QImage handset = RawPicture("handset.bmp");
  // With 482 rows numbered from 0, the last is row 481. The loop below has that number written in,
  // so a picture of another height must stop the test here.
  ASSERT_EQ(handset.height(), 482);
  const QImage shot = Grab(form());
  // Row 481 between the distance box's controls shows the window colour only.
  const QRect label = form().Label4.geometry;
  for (int x = 0; x < std::min(shot.width(), handset.width()); ++x) {
    // Label4, Edit4 and Button1 may reach into this row and paint over it, so the columns they
    // cover say nothing about the picture.
    if (label.contains(x, 481) || form().Edit4.geometry().contains(x, 481) ||
        form().Button1.geometry().contains(x, 481))
      continue;
    EXPECT_EQ(shot.pixel(x, 481), WindowColour()) << "at column " << x;
  }
}

TEST_F(HandsetWindow, RoadBelowTheDashboardWithTheStraightCarOverIt) {
  const QImage car = RawPicture("car_straight.bmp");
  ASSERT_EQ(car.size(), QSize(64, 42));
  // The car's bottom-left pixel names the colour that counts as transparent. Wherever the picture
  // has this colour, the road must show through.
  const QRgb ground = car.pixel(0, car.height() - 1);
  const QImage shot = Grab(form());
  const Unit1::RoadCanvas canvas = RoadOf(form());
  const QRect road = form().Image1.geometry;
  const QRect car_rect = Rect("Image2");
  int car_pixels = 0;
  // Canvas rows 68 to 127 lie below the panel, at window rows 180 to 239.
  for (int y = Rect("Panel1").bottom() + 1; y < road.bottom() + 1; ++y)
    for (int x = road.left(); x <= road.right(); ++x) {
      // Window coordinates become canvas coordinates by taking off the road's corner: the road
      // starts at window row 112, so window row 180 reads canvas row 68.
      QRgb expected = CanvasPixel(canvas, x - road.left(), y - road.top());
      if (car_rect.contains(x, y)) {
        const QRgb c = car.pixel(x - car_rect.left(), y - car_rect.top());
        if (c != ground) {
          // Only pixels that differ from the ground colour replace the road's. They are counted
          // because a car made of nothing but ground colour would otherwise satisfy the
          // comparison.
          expected = c;
          ++car_pixels;
        }
      }
      ASSERT_EQ(shot.pixel(x, y), expected) << "at " << x << "," << y;
    }
  EXPECT_GT(car_pixels, 0) << "the car should show";
  // A fixed point to the left, canvas column 20 and row 100, which is window row 212: here the
  // bare road is expected, whatever the car's rectangle says.
  EXPECT_EQ(shot.pixel(road.left() + 20, road.top() + 100), CanvasPixel(canvas, 20, 100));
}

// Serves plain and parameterised tests alike. GetParam() fails in a plain TEST_F, so the helper
// takes the backdrop's position as an argument instead of asking for the parameter itself.
class BackdropPosition : public HandsetWindow, public ::testing::WithParamInterface<int> {
 protected:
  // Every panel pixel outside the heat bar and the dashboard texts shows the
  // backdrop with its top at `top`: no bevel, no caption.
  void ExpectPanelShowsBackdrop(int top) {
    const QImage backdrop = Backdrop();
    // The panel is 68 rows high, so a 128-row backdrop fills it for tops from 0 down to -60. The
    // lowest one used, -52, shows rows 52 to 119, and no lookup below leaves the picture.
    ASSERT_EQ(backdrop.size(), QSize(170, 128));
    // Dashboard texts that cover where the panel's caption would be.
    Show(&Unit1::Display::Label6, "");
    // Label6 and Label7 are emptied so that their places show the backdrop too; they are therefore
    // absent from the labels skipped in the loop.
    Show(&Unit1::Display::Label7, "");
    const QImage shot = Grab(form());
    const QRect panel = form().Panel1.geometry();
    // The bar's geometry is relative to the panel, and is moved here into window coordinates to be
    // compared with `at`. The labels' geometry stays relative to the panel, which is why they are
    // tested with x and y.
    const QRect bar = form().ProgressBar1.geometry().translated(panel.topLeft());
    for (int y = 0; y < panel.height(); ++y)
      for (int x = 0; x < panel.width(); ++x) {
        const QPoint at = panel.topLeft() + QPoint(x, y);
        bool covered = bar.contains(at);
        for (const auto* label : {&form().Label8, &form().Label2, &form().Label1})
          covered = covered || label->geometry.contains(x, y);
        if (covered) continue;
        // Subtracting a negative top moves down the picture: with top at -32, panel row 0 must
        // show backdrop row 32 and panel row 67 must show row 99.
        ASSERT_EQ(shot.pixel(at), backdrop.pixel(x, y - top)) << "at " << x << "," << y;
      }
  }
};

TEST_F(BackdropPosition, AtStartThePanelShowsBackdropRows32To99) {
  ExpectPanelShowsBackdrop(-32);
}

TEST_P(BackdropPosition, PanelShowsOnlyBackdropAroundItsControls) {
  // The position must be set before the helper runs. The helper's own Show calls work on the same
  // copied display, so they keep it.
  Show(&Unit1::Display::Image18_Top, GetParam());
  ExpectPanelShowsBackdrop(GetParam());
}

// From the start to the highest place the distance can take it.
INSTANTIATE_TEST_SUITE_P(Tops, BackdropPosition, ::testing::Values(-32, -40, -52));

TEST_F(HandsetWindow, EngineMessageGrowsOverTheRoadUnderThePanel) {
  Show(&Unit1::Display::Label5, "Blown engine!");
  const QRect at = Rect("Label5");
  EXPECT_EQ(form().Label5.geometry.left(), at.left());
  const QImage shot = Grab(form());
  const QRgb red = qRgb(255, 0, 0);
  const QRect panel = Rect("Panel1");
  // Counts red only to the right of the car, with a column to spare, so that red in the car's own
  // picture cannot pass for the message.
  int red_right_of_car = 0;
  for (int y = at.top(); y < at.top() + 20; ++y)
    for (int x = at.left(); x <= panel.right(); ++x) {
      // In the rows where message and panel overlap, the panel must hide the text, so not one pure
      // red pixel may appear. The rows below the panel are where the message has to show.
      if (y <= panel.bottom()) {
        EXPECT_NE(shot.pixel(x, y), red) << "the panel lies above the message";
      }
      if (x > Rect("Image2").right() + 1) red_right_of_car += shot.pixel(x, y) == red;
    }
  EXPECT_GT(red_right_of_car, 0);
}

// ---- Text in its cells --------------------------------------------------------

using LabelOf = kestrel::GraphicLabel& (*)(TForm1&);

// Where a label's text puts ink when nothing clips it, in the label's
// container coordinates. A pixel counts once the glyph covers half of it.
constexpr int kInked = 128;

// Paints the label alone on a transparent image and gathers its inked pixels. Nothing from the
// window clips or covers it, so the result can be held against the label's cell or against what
// the window really shows.
QRegion InkOf(const kestrel::GraphicLabel& label) {
  // The image reaches 40 pixels past the cell on each side. An image of the cell's size would cut
  // off stray ink, and the tests could never find any outside.
  const QRect around = label.geometry.adjusted(-40, -40, 40, 40);
  QImage image(around.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // Shifts the origin so that the label can paint at its own coordinates. A label at column 50
  // gives an image starting at column 10, so image column 45 stands for container column 55, which
  // is what the loop adds back.
  painter.translate(-around.topLeft());
  label.Paint(painter);
  painter.end();
  QRegion ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) >= kInked)
        ink += QRect(around.left() + x, around.top() + y, 1, 1);
  return ink;
}

// A label of the handset, the height its cell has with its text at the start
// (in the fonts that stand in for "Arial" and "MS Sans Serif"), and a text
// the game writes there, with glyphs that reach far up or down.
struct LabelCell {
  const char* name;
  LabelOf label;
  // Zero marks a row without a height to check; WithHeights leaves it out, while the test of the
  // written text still uses it.
  int height_at_start;
  const char* written;
};

// GoogleTest finds this function by the argument's type and prints the cell's name in messages;
// without it the struct would appear as raw bytes.
void PrintTo(const LabelCell& cell, std::ostream* out) {
  *out << cell.name;
}

// The names go unchanged into the test names, so they may hold only letters, digits and
// underscores, and no two may be alike.
const LabelCell kLabelCells[] = {
    {"gear", [](TForm1& f) -> kestrel::GraphicLabel& { return f.Label8; }, 19, "6"},
    {"speed", [](TForm1& f) -> kestrel::GraphicLabel& { return f.Label7; }, 18, "188 km/h"},
    {"revolutions", [](TForm1& f) -> kestrel::GraphicLabel& { return f.Label2; }, 16, "10000"},
    {"countdown", [](TForm1& f) -> kestrel::GraphicLabel& { return f.Label6; }, 22, "3"},
    {"clock", [](TForm1& f) -> kestrel::GraphicLabel& { return f.Label1; }, 13, "37:99"},
    // The stand-in for "Arial Black" makes this cell 17 pixels high, not 18.
    {"message", [](TForm1& f) -> kestrel::GraphicLabel& { return f.Label5; }, 0, "Blown engine!"},
    {"distance_caption", [](TForm1& f) -> kestrel::GraphicLabel& { return f.Label4; }, 13,
     "Расстояние (м)"},
};

class LabelCells : public HandsetWindow, public ::testing::WithParamInterface<LabelCell> {};
// The rows with a height at the start.
class CellHeights : public LabelCells {};

std::vector<LabelCell> WithHeights() {
  std::vector<LabelCell> cells;
  for (const LabelCell& cell : kLabelCells)
    if (cell.height_at_start > 0) cells.push_back(cell);
  return cells;
}

TEST_P(CellHeights, StartTextGivesTheCellItsHeight) {
  // Must be read before anything is written to the label, since the expected heights belong to the
  // texts the window starts with.
  EXPECT_EQ(GetParam().label(form()).geometry.height(), GetParam().height_at_start);
}

TEST_P(LabelCells, WrittenTextLiesWholeInItsCell) {
  kestrel::GraphicLabel& label = GetParam().label(form());
  // Writes to the label directly, past the game and its display. The ink and the cell are both
  // taken after this call, so they belong to the same text even if the cell changes size with it.
  label.SetText(QString::fromUtf8(GetParam().written));
  const QRegion ink = InkOf(label);
  ASSERT_FALSE(ink.isEmpty());
  // What is left after taking the cell away is the stray ink. If there is none, its bounding
  // rectangle is empty; otherwise the rectangle tells how far and to which side the glyphs stick
  // out.
  const QRect outside = ink.subtracted(label.geometry).boundingRect();
  EXPECT_TRUE(outside.isEmpty()) << "ink at " << outside.x() << "," << outside.y() << " "
                                 << outside.width() << "x" << outside.height() << " outside "
                                 << label.geometry.x() << "," << label.geometry.y() << " "
                                 << label.geometry.width() << "x" << label.geometry.height();
}

const auto kCellName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Labels, LabelCells, ::testing::ValuesIn(kLabelCells), kCellName);
INSTANTIATE_TEST_SUITE_P(Labels, CellHeights, ::testing::ValuesIn(WithHeights()), kCellName);

TEST_F(HandsetWindow, EveryRowOfTheEngineMessageShowsBelowThePanel) {
  const QImage before = Grab(form());
  Show(&Unit1::Display::Label5, "Blown engine!");
  const QImage after = Grab(form());
  // Label5 is placed in the window's own coordinates, so the rows of its ink are rows of the
  // grabbed image and need no shifting.
  const QRegion ink = InkOf(form().Label5);
  ASSERT_FALSE(ink.isEmpty());
  for (int y = ink.boundingRect().top(); y <= ink.boundingRect().bottom(); ++y) {
    // One changed pixel is enough for a row. Comparing the grabs from before and after the message
    // finds it without knowing the text's colour or what lies behind it.
    bool shown = false;
    for (int x = 0; x < after.width() && !shown; ++x)
      shown = after.pixel(x, y) != before.pixel(x, y);
    EXPECT_TRUE(shown) << "row " << y << " of the message is hidden";
  }
}

// ---- Dashboard writes ---------------------------------------------------------

TEST_F(HandsetWindow, LabelsFollowTheirTextKeepingTheLeftEdge) {
  // The width belonging to the start text "0 km/h"; the longer "188 km/h" must make the label
  // wider while its left edge stays put.
  const int narrow = form().Label7.geometry.width();
  Show(&Unit1::Display::Label7, "188 km/h");
  EXPECT_EQ(form().Label7.geometry.left(), Rect("Label7").left());
  EXPECT_GT(form().Label7.geometry.width(), narrow);

  Show(&Unit1::Display::Label1, "123:99");
  // Unlike the speed, the clock keeps the layout's whole rectangle, even for a text as long as
  // "123:99".
  EXPECT_EQ(form().Label1.geometry, Rect("Label1"));
}

TEST_F(HandsetWindow, ClockTextIsCentredInItsFixedWidth) {
  Show(&Unit1::Display::Label1, "1:5");
  const QImage shot = Grab(form());
  const QRect clock = form().Label1.geometry.translated(form().Panel1.pos());
  // The bounds start crossed over, so the first yellow pixel sets both of them. With no yellow at
  // all they stay crossed, and the assertion after the loop reports it.
  int left = clock.right(), right = clock.left();
  for (int y = clock.top(); y <= clock.bottom(); ++y)
    for (int x = clock.left(); x <= clock.right(); ++x)
      if (shot.pixel(x, y) == qRgb(255, 255, 0)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_LT(left, right) << "no yellow text in the clock";
  const int margin_left = left - clock.left();
  const int margin_right = clock.right() - right;
  // The margins run to the outermost ink, and the blank space beside the first and last glyph
  // differs, so centred text may still be a few pixels off.
  EXPECT_LE(std::abs(margin_left - margin_right), 3);
}

struct HeatCase {
  int written;
  int shown;
};

class HeatBar : public HandsetWindow, public ::testing::WithParamInterface<HeatCase> {};

TEST_P(HeatBar, ShowsTheNearerEndBeyondItsRange) {
  // Moves the bar to 120 first, so that each case has to change it. Without this, the cases that
  // end at 0 would pass on a bar that ignores writes.
  Show(&Unit1::Display::ProgressBar1_Position, 120);
  Show(&Unit1::Display::ProgressBar1_Position, GetParam().written);
  EXPECT_EQ(form().ProgressBar1.value(), GetParam().shown);
}

// The bar runs from 0 to 250. Both ends are written as they are, and then overstepped by three:
// 253 must show 250, and -3 must show 0.
INSTANTIATE_TEST_SUITE_P(Positions, HeatBar,
                         ::testing::Values(HeatCase{0, 0}, HeatCase{3, 3}, HeatCase{250, 250},
                                           HeatCase{253, 250}, HeatCase{-3, 0}));

// Nothing reads the distance box: what is typed there changes nothing else
// and stays until the next dashboard write.
TEST_F(HandsetWindow, TypedDistanceStaysUntilTheNextDashboardWrite) {
  const Unit1::Game before = form().game();
  const QString speed_before = form().Label7.Text();
  form().Edit4.setFocus();
  // Puts the cursor at the end with nothing selected. Typed text is then added to the "0" already
  // there, giving "07" after the first event, where a selection would have been replaced.
  form().Edit4.end(false);
  for (const QString& typed : {QStringLiteral("7"), QStringLiteral("м \U0001F3C1")}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
    QCoreApplication::sendEvent(&form().Edit4, &press);
  }
  // Gives the timers time to fire, so that an idle tick rewriting the box would be noticed.
  RunEventLoopFor(100);
  EXPECT_EQ(form().Edit4.text(), QStringLiteral("07м \U0001F3C1"));
  EXPECT_TRUE(form().game() == before) << "the game changed";
  EXPECT_EQ(form().Label7.Text(), speed_before);
  Show(&Unit1::Display::Edit4, "12");
  EXPECT_EQ(form().Edit4.text(), QStringLiteral("12"));
}

TEST_F(HandsetWindow, TabMovesBetweenTheDistanceBoxAndTheAboutButtonOnly) {
  form().activateWindow();
  form().Edit4.setFocus();
  // The window system may grant focus late or not at all. The test stops here in that case, since
  // the Tab checks below would have no meaning.
  ASSERT_TRUE(RunEventLoopUntil([&] { return form().Edit4.hasFocus(); }, 1000));
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QCoreApplication::sendEvent(&form().Edit4, &tab);
  EXPECT_TRUE(form().Button1.hasFocus());
  // Tab from the button must lead back to the box, which shows that the two form a closed ring
  // with no other stop in it.
  QCoreApplication::sendEvent(&form().Button1, &tab);
  EXPECT_TRUE(form().Edit4.hasFocus());
}

// ---- Mouse ----------------------------------------------------------------------

QPoint KeyCentre(int key) {
  const Unit1::Point centre = Unit1::KeyCentre(key);
  return {centre.x, centre.y};
}

// `lights` tells whether holding the button lights key 5, and `starts` whether letting go has
// started the game. The two are separate because some buttons do the first without the second.
struct ButtonCase {
  const char* name;
  Qt::MouseButton button;
  bool lights;
  bool starts;
};

class StartKeyButton : public HandsetWindow, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(StartKeyButton, LightsWhileHeldAndOnlyTheLeftButtonStarts) {
  SendMouse(form(), QEvent::MouseButtonPress, GetParam().button, KeyCentre(5));
  EXPECT_EQ(form().Image14.visible, GetParam().lights);
  SendMouse(form(), QEvent::MouseButtonRelease, GetParam().button, KeyCentre(5));
  // The key may stay lit until a later refresh, so the test waits for it to go dark instead of
  // checking straight after the release.
  EXPECT_TRUE(RunEventLoopUntil([&] { return !form().Image14.visible; }, 1000));
  EXPECT_EQ(form().Image15.enabled, !GetParam().starts) << "key 5 is available until it starts";
  EXPECT_EQ(form().Image10.enabled, GetParam().starts) << "key 2 comes on with the start";
}

INSTANTIATE_TEST_SUITE_P(Buttons, StartKeyButton,
                         ::testing::Values(ButtonCase{"Left", Qt::LeftButton, true, true},
                                           ButtonCase{"Right", Qt::RightButton, true, false},
                                           ButtonCase{"Middle", Qt::MiddleButton, true, false},
                                           ButtonCase{"Back", Qt::BackButton, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandsetWindow, PressReportedAsDoubleClickLightsTheKeyButRunsNoAction) {
  // Sends the double-click event with no press before it. The left button is used because an
  // ordinary press with it would start the game, and key 5 staying enabled at the end shows that
  // it did not.
  SendMouse(form(), QEvent::MouseButtonDblClick, Qt::LeftButton, KeyCentre(5));
  EXPECT_TRUE(form().Image14.visible);
  SendMouse(form(), QEvent::MouseButtonRelease, Qt::LeftButton, KeyCentre(5));
  EXPECT_TRUE(RunEventLoopUntil([&] { return !form().Image14.visible; }, 1000));
  EXPECT_TRUE(form().Image15.enabled);
}

// A click quicker than the screen still shows: the key is lit at the next
// refresh and dark at the one after.
TEST_F(HandsetWindow, AKeyLetGoOfBeforeARefreshIsShownLitOnce) {
  // Besides lighting key 5, this click starts the game, and that makes key 2 available for the
  // second half of the test.
  SendMouse(form(), QEvent::MouseButtonPress, Qt::LeftButton, KeyCentre(5));
  SendMouse(form(), QEvent::MouseButtonRelease, Qt::LeftButton, KeyCentre(5));
  // Lit keys are counted from 0, so entry 4 belongs to key 5. The game already holds the key as
  // dark here while the window still shows it lit.
  ASSERT_FALSE(form().game().display.lit[4]);
  EXPECT_TRUE(form().Image14.visible) << "darkened before any refresh showed it";
  form().Refresh();
  EXPECT_TRUE(form().Image14.visible) << "darkened at the refresh that shows it";
  form().Refresh();
  EXPECT_FALSE(form().Image14.visible) << "still lit a refresh later";
  // Held across refreshes, a key darkens as soon as it is let go of.
  SendMouse(form(), QEvent::MouseButtonPress, Qt::RightButton, KeyCentre(2));
  form().Refresh();
  SendMouse(form(), QEvent::MouseButtonRelease, Qt::RightButton, KeyCentre(2));
  // No refresh comes between the release and this check: the one during the hold has already shown
  // the key lit, so nothing is left to wait for.
  EXPECT_FALSE(form().Image7.visible);
}

TEST_F(HandsetWindow, KeysAnswerOnlyThroughTheWindowNotThroughChildWidgets) {
  // Key 2 lies under no child widget: a press there before the start lights
  // nothing, as key 2 is not yet available.
  SendMouse(form(), QEvent::MouseButtonPress, Qt::LeftButton, KeyCentre(2));
  EXPECT_FALSE(form().Image7.visible);
  SendMouse(form(), QEvent::MouseButtonRelease, Qt::LeftButton, KeyCentre(2));
  // Starts the game, after which the very press that lit nothing above must light key 2.
  Click(form(), KeyCentre(5));
  SendMouse(form(), QEvent::MouseButtonPress, Qt::LeftButton, KeyCentre(2));
  EXPECT_TRUE(form().Image7.visible);
  SendMouse(form(), QEvent::MouseButtonRelease, Qt::LeftButton, KeyCentre(2));
}

TEST_F(HandsetWindow, TimersRestUntilTheStartKeyGivesThemWork) {
  // Adds up the deliveries of all timers, so a single wake-up by any one of them makes the sum
  // differ from zero.
  const auto delivered = [&] {
    std::uint64_t sum = 0;
    for (const auto& timer : Unit1::kTimers) sum += form().Timer(timer.timer).Deliveries();
    return sum;
  };
  RunEventLoopFor(100);
  for (const auto& timer : Unit1::kTimers) {
    // Enabled and resting are separate states: before the start each timer is switched on and yet
    // delivers nothing, because it has no work.
    EXPECT_TRUE(form().Timer(timer.timer).Enabled()) << timer.name;
    EXPECT_TRUE(form().Timer(timer.timer).Resting()) << timer.name;
  }
  EXPECT_EQ(delivered(), 0u) << "a timer woke the window before the start";
  // The start gives the race tick its countdown; the road stays until the car moves.
  Click(form(), KeyCentre(5));
  EXPECT_FALSE(form().Timer(Unit1::TimerId::Timer5).Resting());
  EXPECT_TRUE(form().Timer(Unit1::TimerId::Timer4).Resting());
  // Leaving rest is not enough; the tick also has to arrive, which takes a running event loop.
  EXPECT_TRUE(RunEventLoopUntil(
      [&] { return form().Timer(Unit1::TimerId::Timer5).Deliveries() > 0; }, 1000));
}

TEST_F(HandsetWindow, TheRaceTickCountsDownAfterTheStartKey) {
  Click(form(), KeyCentre(5));
  EXPECT_TRUE(RunEventLoopUntil([&] { return form().Label6.Text() != QStringLiteral("0"); }, 3000))
      << "Timer5 should drive the countdown";
}

}  // namespace

namespace {

// Random pointer events and stretches of the event loop on the real window:
// after each, no timer may rest while its next event would change the game.
TEST_F(HandsetWindow, RandomEventsLeaveNoRestingTimerWithWork) {
  // The fixed seed repeats the same choices on each run, which helps to reproduce a failure,
  // though the moments at which timers fire still vary.
  std::mt19937 random(20261216);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const QEvent::Type kinds[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                QEvent::MouseButtonDblClick};
  // The left button is listed twice, so it comes up in half of the picks; it is the one that
  // starts the game.
  const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::RightButton,
                                     Qt::MiddleButton};
  int resting_seen = 0;
  Click(form(), KeyCentre(5));
  for (int step = 0; step < 600; ++step) {
    std::string event;
    // Of four equal chances, one is a key click, one lets time pass, and two fall to the default
    // branch with a single raw mouse event.
    switch (pick(4)) {
      case 0:  // a click on a key, to get a race going
        event = "click on key " + std::to_string(1 + pick(6));
        // Takes the key number back from the last character of the message, so "click on key 4"
        // clicks key 4. This works only while key numbers have one digit.
        Click(form(), KeyCentre(event.back() - '0'));
        break;
      case 1:
        event = "event loop";
        RunEventLoopFor(pick(40));
        break;
      default: {  // anything, mostly over the keypad
        // Three picks in four land in columns 10 to 194 and rows 320 to 399; the fourth may fall
        // anywhere in the client area.
        const QPoint at =
            pick(4) ? QPoint(10 + pick(185), 320 + pick(80))
                    : QPoint(pick(Unit1::kFormClientWidth), pick(Unit1::kFormClientHeight));
        const QEvent::Type kind = kinds[pick(3)];
        event = "mouse event " + std::to_string(int(kind)) + " at " + std::to_string(at.x()) + "," +
                std::to_string(at.y());
        // Press, release and double-click are drawn independently, so a release without a press,
        // or two presses in a row, can occur and must be coped with.
        SendMouse(form(), kind, buttons[pick(4)], at);
      }
    }
    for (const Unit1::TimerInfo& info : Unit1::kTimers) {
      const kestrel::PreciseTimer& timer = form().Timer(info.timer);
      // Only a timer that is enabled and resting can break the rule; one that is switched off or
      // already running is passed over.
      if (!timer.Enabled() || !timer.Resting()) continue;
      ++resting_seen;
      ASSERT_FALSE(Unit1::TimerHasWork(form().game(), info.timer))
          << info.name << " rests with work after step " << step << ", " << event;
    }
  }
  // Shows that the assertion in the loop was reached at all; if no timer had ever rested, the test
  // would have passed without checking anything.
  EXPECT_GT(resting_seen, 0);
  EXPECT_TRUE(form().game().start.Race_On) << "the events never started a race";
}

}  // namespace
