#pragma once
// The dashboard backdrop: a city at dusk.

#include <QImage>

namespace draw {

QImage DrawBackdrop();

}  // namespace draw
