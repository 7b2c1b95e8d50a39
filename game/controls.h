#pragma once
// How each control that the core writes to looks when the window is created.

#include <string_view>

#include "race/keys.h"
#include "race/window.h"

namespace Unit1 {

struct ControlAtStart {
  std::string_view text;  // labels and the distance box only
  bool visible;
  bool enabled;
};

constexpr ControlAtStart AtStart(Control control) {
  switch (control) {
    case Control::Image2:
      return {"", true, true};
    case Control::Image3:
    case Control::Image4:
    case Control::Image6:
    case Control::Image7:
    case Control::Image8:
    case Control::Image12:
    case Control::Image14:
    case Control::Image16:
      return {"", false, true};
    case Control::Image9:
      return {"", true, kAvailableAtCreation[0]};
    case Control::Image10:
      return {"", true, kAvailableAtCreation[1]};
    case Control::Image11:
      return {"", true, kAvailableAtCreation[2]};
    case Control::Image13:
      return {"", true, kAvailableAtCreation[3]};
    case Control::Image15:
      return {"", true, kAvailableAtCreation[4]};
    case Control::Image17:
      return {"", true, kAvailableAtCreation[5]};
    case Control::Label1:
      return {"0:0", true, true};
    case Control::Label2:
      return {"0", true, true};
    case Control::Label5:
      return {"", true, true};
    case Control::Label6:
      return {"0", true, true};
    case Control::Label7:
      return {"0 km/h", true, true};
    case Control::Label8:
      return {"0", true, true};
    case Control::Edit4:
      return {"0", true, true};
  }
  return {"", true, true};
}

inline constexpr int kBackdropTopAtStart = -32;
inline constexpr int kHeatPositionAtStart = 0;

// Nominal intervals of Timer1 to Timer5, in milliseconds.
inline constexpr int kTimerInterval[kTimerCount] = {5, 5, 1, 1, 60};

}  // namespace Unit1
