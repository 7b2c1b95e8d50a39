#pragma once
// The application icon: the maker's falcon in its ring over the dusk sky of
// the dashboard backdrop.

#include <QByteArray>
#include <QImage>

namespace draw {

// The icon drawn for one size in pixels, with its own alpha; small sizes drop
// the ring so that the falcon stays readable.
QImage DrawIcon(int size);

// The same picture as scalable SVG, for sizes between the drawn ones.
QByteArray IconSvg();

// Every drawn size at 1:1 and enlarged, on a light and a dark ground.
QImage IconSheet(const QList<QImage>& icons);

}  // namespace draw
