#pragma once
// The windows' layout (game/layout.h) in Qt's terms.

#include <QColor>
#include <QFont>
#include <QRect>

#include "game/layout.h"
#include "ui/fonts.h"

namespace kestrel {

inline QRect ToQRect(const Unit1::ControlRect& rect) {
  return {rect.left, rect.top, rect.width, rect.height};
}

// A font of the layout, at `size` pixels.
inline QFont FontOf(const Unit1::ControlFont& font, int size) {
  QFont qfont =
      font.face == Unit1::Face::HeavySans ? HeavySansFont(size) : SansFont(size, font.bold);
  qfont.setUnderline(font.underline);
  return qfont;
}
inline QFont FontOf(const Unit1::ControlFont& font) {
  return FontOf(font, font.size);
}

inline QColor ColourOf(const Unit1::ControlColour& colour, const QColor& window_text) {
  return colour.window_text ? window_text : QColor(colour.red, colour.green, colour.blue);
}

}  // namespace kestrel
