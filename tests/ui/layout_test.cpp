// Both windows as their layout has them: every control's place, font and
// colour, and each window's client area, read from the controls themselves.

#include <gtest/gtest.h>

#include <QFontInfo>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "game/layout.h"
#include "tests/ui/ui_test_support.h"

namespace Unit1 {
// Has to stand in the namespace of ControlLayout, because GoogleTest finds it through the
// argument's type. Failed cases then show the control's name and not its bytes.
void PrintTo(const ControlLayout& control, std::ostream* out) {
  *out << control.name;
}
}  // namespace Unit1

namespace {

using Unit1::ControlLayout;

// Gives a rectangle as "left,top widthxheight", for example "10,20 30x40", so that a failed
// comparison shows both places in full.
std::string Text(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

// What a control shows of its layout; a font and colour only where it
// has text of its own.
struct Shown {
  QRect geometry;
  // Stays null for graphic controls, which are not widgets and have no parent to compare;
  // ExpectFollows then leaves the container unchecked.
  QWidget* parent = nullptr;
  std::optional<QFont> font;
  std::optional<QColor> colour;
};

Shown OfGraphic(const kestrel::GraphicControl& control) {
  return {control.geometry, nullptr, std::nullopt, std::nullopt};
}
Shown OfLabel(const kestrel::GraphicLabel& label) {
  return {label.geometry, nullptr, label.font, label.colour};
}
Shown OfWidget(QWidget& widget) {
  return {widget.geometry(), widget.parentWidget(), std::nullopt, std::nullopt};
}
// Used for the about window, whose labels are real widgets: their text colour comes from the
// palette, where the handset's graphic labels hold it in a field.
Shown OfTextWidget(QWidget& widget) {
  return {widget.geometry(), widget.parentWidget(), widget.font(),
          widget.palette().color(QPalette::WindowText)};
}

// Finds a control by its layout name, trying images, then labels, then widgets. An unknown name
// gives an empty result, which the calling test reports as a control the window lacks.
std::optional<Shown> ShownOf(Unit1::TForm1& f, std::string_view name) {
  const std::pair<const char*, const kestrel::GraphicControl*> images[] = {
      {"Image1", &f.Image1},   {"Image2", &f.Image2},   {"Image3", &f.Image3},
      {"Image4", &f.Image4},   {"Image5", &f.Image5},   {"Image6", &f.Image6},
      {"Image7", &f.Image7},   {"Image8", &f.Image8},   {"Image9", &f.Image9},
      {"Image10", &f.Image10}, {"Image11", &f.Image11}, {"Image12", &f.Image12},
      {"Image13", &f.Image13}, {"Image14", &f.Image14}, {"Image15", &f.Image15},
      {"Image16", &f.Image16}, {"Image17", &f.Image17}, {"Image18", &f.Image18}};
  for (const auto& [image, control] : images)
    if (name == image) return OfGraphic(*control);
  const std::pair<const char*, const kestrel::GraphicLabel*> labels[] = {
      {"Label1", &f.Label1}, {"Label2", &f.Label2}, {"Label4", &f.Label4}, {"Label5", &f.Label5},
      {"Label6", &f.Label6}, {"Label7", &f.Label7}, {"Label8", &f.Label8}};
  for (const auto& [label, control] : labels)
    if (name == label) return OfLabel(*control);
  // These carry text settings too, but none are returned, because font and colour are compared
  // only for controls of kind Label.
  const std::pair<const char*, QWidget*> widgets[] = {{"Panel1", &f.Panel1},
                                                      {"Edit4", &f.Edit4},
                                                      {"Button1", &f.Button1},
                                                      {"ProgressBar1", &f.ProgressBar1}};
  for (const auto& [widget, control] : widgets)
    if (name == widget) return OfWidget(*control);
  return std::nullopt;
}

std::optional<Shown> ShownOf(Unit2::TForm2& f, std::string_view name) {
  const std::pair<const char*, QWidget*> widgets[] = {{"Label1", &f.Label1},
                                                      {"Label2", &f.Label2},
                                                      {"Button1", &f.Button1},
                                                      {"Label3", &f.Label3},
                                                      {"Label4", &f.Label4}};
  for (const auto& [widget, control] : widgets)
    if (name == widget) return OfTextWidget(*control);
  return std::nullopt;
}

// Compares place, container and text settings in that order. The checks that need a font come
// last, behind an early return for controls other than labels.
void ExpectFollows(const ControlLayout& control, const Shown& shown, QWidget& container,
                   const QColor& window_text) {
  const Unit1::ControlRect& r = control.rect;
  if (control.sizing == Unit1::Sizing::ToText) {
    // A control sized to its text has a width that depends on the fonts installed, so only its
    // corner is compared. Both rectangles get size 0x0 to leave the rest out, and the width merely
    // has to be above zero.
    EXPECT_EQ(Text(QRect(shown.geometry.topLeft(), QSize(0, 0))), Text(QRect(r.left, r.top, 0, 0)));
    EXPECT_GT(shown.geometry.width(), 0);
  } else {
    EXPECT_EQ(Text(shown.geometry), Text(QRect(r.left, r.top, r.width, r.height)));
  }
  if (shown.parent) {
    EXPECT_EQ(shown.parent, &container) << "in the wrong container";
  }
  if (control.kind != Unit1::ControlKind::Label) return;
  // Stops this helper before the empty optionals are read. An assertion here returns from the
  // helper only, and the calling test still counts as failed.
  ASSERT_TRUE(shown.font && shown.colour);
  EXPECT_EQ(shown.font->pixelSize(), control.font.size);
  EXPECT_EQ(shown.font->underline(), control.font.underline);
  // For the heavy face the weight itself must be Black, and the layout's bold flag is not
  // consulted; the other faces are compared by that flag.
  if (control.font.face == Unit1::Face::HeavySans)
    EXPECT_EQ(shown.font->weight(), QFont::Black);
  else
    EXPECT_EQ(shown.font->bold(), control.font.bold);
  const Unit1::ControlColour& c = control.colour;
  // The layout either asks for the system's text colour, taken from the window's palette by the
  // caller, or gives its own red, green and blue.
  EXPECT_EQ(*shown.colour, c.window_text ? window_text : QColor(c.red, c.green, c.blue));
}

const auto kControlName = [](const auto& info) { return std::string(info.param.name); };

class HandsetControl : public ::testing::TestWithParam<ControlLayout> {};

TEST_P(HandsetControl, LiesWhereTheLayoutPutsIt) {
  // A new program for each control, so the place is read as it is after start, before any write
  // could have resized a label.
  const std::unique_ptr<kestrel::Program> program = kestrel::testing::StartProgram();
  Unit1::TForm1& form = program->Form1;
  const std::optional<Shown> shown = ShownOf(form, GetParam().name);
  ASSERT_TRUE(shown) << "the window has no such control";
  // Both branches are cast to QWidget& because Panel1 and the form have different types, and the
  // conditional needs a common one to yield a reference.
  QWidget& container = GetParam().container == Unit1::Container::Panel1
                           ? static_cast<QWidget&>(form.Panel1)
                           : static_cast<QWidget&>(form);
  ExpectFollows(GetParam(), *shown, container, form.palette().color(QPalette::WindowText));
}

INSTANTIATE_TEST_SUITE_P(Layout, HandsetControl, ::testing::ValuesIn(Unit1::kForm1Controls),
                         kControlName);

class AboutControl : public ::testing::TestWithParam<ControlLayout> {};

// At the resolution it is designed for, where nothing is scaled.
TEST_P(AboutControl, LiesWhereTheLayoutPutsIt) {
  Unit2::TForm2 form(96.0);
  // The layout's numbers are compared without any conversion, so the test may go on only at a
  // scale of exactly 1.
  ASSERT_EQ(form.Scale(), 1.0);
  const std::optional<Shown> shown = ShownOf(form, GetParam().name);
  ASSERT_TRUE(shown) << "the window has no such control";
  ExpectFollows(GetParam(), *shown, form, form.palette().color(QPalette::WindowText));
}

INSTANTIATE_TEST_SUITE_P(Layout, AboutControl, ::testing::ValuesIn(Unit1::kForm2Controls),
                         kControlName);

TEST(WindowLayout, ClientAreasAndPlacesAreTheLayouts) {
  const std::unique_ptr<kestrel::Program> program = kestrel::testing::StartProgram();
  // The pair's type is spelled out on the first entry so that the list's type can be deduced; the
  // second entry converts to it.
  for (const auto& [window, layout] :
       {std::pair<QWidget*, Unit1::WindowLayout>{&program->Form1, Unit1::kForm1Window},
        {&program->Form2, Unit1::kForm2Window}}) {
    // size() leaves out the window frame, so it can be compared directly with the layout's client
    // area.
    EXPECT_EQ(window->size(), QSize(layout.client_width, layout.client_height)) << layout.name;
    EXPECT_EQ(window->pos(), QPoint(layout.left, layout.top)) << layout.name;
    EXPECT_EQ(window->font().pixelSize(), layout.font.size) << layout.name;
  }
}

}  // namespace
