#pragma once
// The handset, and the lit look of each key cut from it.

#include <QImage>
#include <QPainterPath>

#include <optional>

#include "assets/draw/colour.h"

namespace draw {

// The window's own colour: edges are antialiased against it, since that is what
// shows where the white ground drops out.
constexpr Rgb kWindowColour{239, 239, 239};

// The whole handset with key lit_key (1 to 12) lit, or none for 0.
QImage DrawHandset(int lit_key);

// The lit key over its own rectangle of the handset. Outside the hot area the
// pixels are the handset's, so showing the picture changes only the key.
std::optional<QImage> LitKeyPicture(const QImage& handset, int key);

// The maker's mark, a stooping falcon: two swept wings over a diamond, about
// 19 px wide around the origin.
QPainterPath FalconMark();

}  // namespace draw
