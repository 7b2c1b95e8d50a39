#pragma once
// The one narrow way from the game core to the handset window. The core only
// writes through it and never asks the window anything back, so a recording
// implementation can stand in for the real window.

#include <cstdint>
#include <string_view>

namespace Unit1 {

// The controls that the core writes to, by their names on the handset window.
enum class Control : std::uint8_t {
  // Car pictures over the road view.
  Image2,  // straight
  Image3,  // turned left
  Image4,  // turned right
  // Lit pictures of keys 1 to 6.
  Image6,
  Image7,
  Image8,
  Image12,
  Image14,
  Image16,
  // Hot areas of keys 1 to 6; enabled means available.
  Image9,
  Image10,
  Image11,
  Image13,
  Image15,
  Image17,
  // Dashboard texts and the distance box.
  Label1,
  Label2,
  Label5,
  Label6,
  Label7,
  Label8,
  Edit4,
};
inline constexpr int kControlCount = static_cast<int>(Control::Edit4) + 1;

enum class TimerId : std::uint8_t { Timer1, Timer2, Timer3, Timer4, Timer5 };
inline constexpr int kTimerCount = 5;

// The handset window's client area, in pixels.
inline constexpr int kFormClientWidth = 206;
inline constexpr int kFormClientHeight = 503;

class Window {
 public:
  virtual ~Window() = default;

  // Caption of a label, or the text of the distance box.
  virtual void SetText(Control control, std::string_view text) = 0;
  virtual void SetVisible(Control control, bool visible) = 0;
  virtual void SetEnabled(Control control, bool enabled) = 0;
  // Starting a running timer or stopping a stopped one must change nothing.
  virtual void SetTimerEnabled(TimerId timer, bool enabled) = 0;
  // Top edge of the backdrop Image18 inside the dashboard panel.
  virtual void SetBackdropTop(int top) = 0;
  // Position of the heat bar ProgressBar1, written as is; the bar limits it.
  virtual void SetHeatPosition(int position) = 0;
  // The road canvas of Image1 has new pixels.
  virtual void RoadCanvasChanged() = 0;
};

// The window of a game nobody looks at: a search playing races forward, or a
// benchmark. It takes every write and keeps none.
class NoWindow final : public Window {
 public:
  void SetText(Control, std::string_view) override {}
  void SetVisible(Control, bool) override {}
  void SetEnabled(Control, bool) override {}
  void SetTimerEnabled(TimerId, bool) override {}
  void SetBackdropTop(int) override {}
  void SetHeatPosition(int) override {}
  void RoadCanvasChanged() override {}
};

}  // namespace Unit1
