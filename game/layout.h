#pragma once
// Every control of the handset window `TForm1` and of the About window
// `TForm2` as plain data: its container, its place, its font and its
// colour, in creation order, which is also the stacking order of the
// images and labels of one container. The window builds its controls from
// these tables, the web module exports them to the page, and the tests hold
// both to them.

#include <array>
#include <cstdint>
#include <string_view>

#include "game/display.h"
#include "road/canvas.h"
#include "road/scene.h"

namespace Unit1 {

// Pixels in the client area of the control's container.
struct ControlRect {
  int left, top, width, height;
  constexpr bool Contains(int x, int y) const {
    return x >= left && x < left + width && y >= top && y < top + height;
  }
  bool operator==(const ControlRect&) const = default;
};

enum class Container : std::uint8_t { Form1, Panel1, Form2 };

enum class ControlKind : std::uint8_t { Image, Label, Panel, Edit, Button, ProgressBar };

// A label that sizes itself to its text keeps only its top-left corner of
// the rectangle below; its width and height are left 0.
enum class Sizing : std::uint8_t { Fixed, ToText };

// The faces the windows name: "MS Sans Serif" (each window's own font),
// "Arial" (the dashboard's) and "Arial Black" (the engine's message).
enum class Face : std::uint8_t { Window, Sans, HeavySans };

// Heights are character heights in pixels, without internal leading.
struct ControlFont {
  Face face = Face::Window;
  int size = 11;
  bool bold = false;
  bool underline = false;
  bool operator==(const ControlFont&) const = default;
};
inline constexpr ControlFont kWindowFont{};

// A text colour: the desktop's window-text colour, or one of its own.
struct ControlColour {
  bool window_text = true;
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const ControlColour&) const = default;
};
inline constexpr ControlColour kWindowText{};
inline constexpr ControlColour kTextRed{false, 255, 0, 0};
inline constexpr ControlColour kTextYellow{false, 255, 255, 0};
inline constexpr ControlColour kTextBlue{false, 0, 0, 255};

struct ControlLayout {
  std::string_view name;
  Container container;
  ControlKind kind;
  ControlRect rect;
  Sizing sizing = Sizing::Fixed;
  // For the controls that show text.
  ControlFont font = kWindowFont;
  ControlColour colour = kWindowText;
};

struct WindowLayout {
  std::string_view name;
  int client_width, client_height;
  // The window's top-left corner on the screen.
  int left, top;
  // The window's own font, which its controls take unless they name one.
  ControlFont font = kWindowFont;
};

inline constexpr WindowLayout kForm1Window = {"Form1", kFormClientWidth, kFormClientHeight, 208,
                                              26};
inline constexpr WindowLayout kForm2Window = {"Form2", 254, 92, 190, 155};

namespace layout_detail {
using C = Container;
using K = ControlKind;
inline constexpr ControlFont Sans(int size) {
  return {Face::Sans, size, true, false};
}
}  // namespace layout_detail

// The handset window's controls: those on the window, then the
// dashboard's, each in the order the window creates them.
inline constexpr auto kForm1Controls = [] {
  using namespace layout_detail;
  constexpr ControlRect kCar = {72, 192, 64, 40};
  return std::array<ControlLayout, 29>{{
      {"Image5", C::Form1, K::Image, {0, 0, 209, 481}},
      {"Image1", C::Form1, K::Image, {40, 112, RoadCanvas::kSize, RoadCanvas::kSize}},
      {"Label4", C::Form1, K::Label, {8, 480, 0, 0}, Sizing::ToText},
      {"Label5",
       C::Form1,
       K::Label,
       {54, 176, 0, 0},
       Sizing::ToText,
       {Face::HeavySans, 13, false, false},
       kTextRed},
      {"Image4", C::Form1, K::Image, kCar},
      {"Image3", C::Form1, K::Image, kCar},
      {"Image2", C::Form1, K::Image, kCar},
      // The keypad: each key's lit picture and its hot area.
      {"Image7", C::Form1, K::Image, {74, 340, 60, 26}},
      {"Image8", C::Form1, K::Image, {133, 327, 56, 38}},
      {"Image10", C::Form1, K::Image, {74, 340, 60, 26}},
      {"Image12", C::Form1, K::Image, {18, 355, 58, 37}},
      {"Image6", C::Form1, K::Image, {16, 329, 59, 37}},
      {"Image13", C::Form1, K::Image, {18, 355, 58, 37}},
      {"Image9", C::Form1, K::Image, {17, 329, 59, 37}},
      {"Image14", C::Form1, K::Image, {77, 366, 56, 29}},
      {"Image15", C::Form1, K::Image, {77, 366, 56, 29}},
      {"Image16", C::Form1, K::Image, {132, 355, 57, 37}},
      {"Image17", C::Form1, K::Image, {132, 355, 57, 37}},
      {"Image11", C::Form1, K::Image, {133, 327, 56, 38}},
      {"Panel1", C::Form1, K::Panel, {40, 112, 128, 68}},
      {"Edit4", C::Form1, K::Edit, {88, 480, 49, 21}},
      {"Button1", C::Form1, K::Button, {144, 480, 57, 17}},
      // The dashboard.
      {"Image18", C::Panel1, K::Image, {0, kBackdropTopAtStart, 137, 137}},
      {"Label8", C::Panel1, K::Label, {9, 8, 0, 0}, Sizing::ToText, Sans(16), kTextRed},
      {"Label7", C::Panel1, K::Label, {8, 25, 0, 0}, Sizing::ToText, Sans(15), kTextYellow},
      {"Label2", C::Panel1, K::Label, {8, 43, 0, 0}, Sizing::ToText, Sans(13), kTextRed},
      // The race clock keeps its width and centres its text.
      {"Label1",
       C::Panel1,
       K::Label,
       {40, 8, 49, 13},
       Sizing::Fixed,
       {Face::Window, 11, true, false},
       kTextYellow},
      {"Label6", C::Panel1, K::Label, {59, 37, 0, 0}, Sizing::ToText, Sans(19), kTextYellow},
      {"ProgressBar1", C::Panel1, K::ProgressBar, {103, 10, 17, 49}},
  }};
}();

// The About window's controls, in creation order; the link's text is the
// forum's address.
inline constexpr auto kForm2Controls = [] {
  using namespace layout_detail;
  return std::array<ControlLayout, 5>{{
      {"Label1",
       C::Form2,
       K::Label,
       {16, 48, 0, 0},
       Sizing::ToText,
       {Face::Window, 13, true, false}},
      {"Label2", C::Form2, K::Label, {8, 8, 0, 0}, Sizing::ToText, {Face::Window, 16, true, false}},
      {"Button1", C::Form2, K::Button, {184, 72, 65, 17}},
      {"Label3", C::Form2, K::Label, {8, 72, 0, 0}, Sizing::ToText},
      {"Label4",
       C::Form2,
       K::Label,
       {24, 32, 0, 0},
       Sizing::ToText,
       {Face::Window, 11, false, true},
       kTextBlue},
  }};
}();

// Where the control of that name lies in a table: N if nowhere. An index:
// the sanitized build's null check on a pointer into a table is not a
// constant expression.
template <std::size_t N>
constexpr std::size_t IndexOf(const std::array<ControlLayout, N>& controls, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i)
    if (controls[i].name == name) return i;
  return N;
}

// The control of that name in a table, or null.
template <std::size_t N>
constexpr const ControlLayout* FindControl(const std::array<ControlLayout, N>& controls,
                                           std::string_view name) {
  const std::size_t i = IndexOf(controls, name);
  return i < N ? &controls[i] : nullptr;
}

// The same where the name is known as the program is built: a name the
// table lacks fails to compile.
template <std::size_t N>
consteval const ControlLayout& ControlNamed(const std::array<ControlLayout, N>& controls,
                                            std::string_view name) {
  const std::size_t i = IndexOf(controls, name);
  if (i == N) throw "no control of that name";
  return controls[i];
}

consteval const ControlLayout& Form1Control(std::string_view name) {
  return ControlNamed(kForm1Controls, name);
}
consteval const ControlLayout& Form2Control(std::string_view name) {
  return ControlNamed(kForm2Controls, name);
}

}  // namespace Unit1
