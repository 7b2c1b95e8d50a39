#pragma once
// Contact sheet for review: every picture with its transparency applied.

#include <QImage>

#include <array>

namespace draw {

QImage ContactSheet(const QImage& handset, const std::array<QImage, 6>& lit,
                    const std::array<QImage, 3>& cars, const QImage& backdrop);

}  // namespace draw
