#pragma once
// Resource paths of the embedded pictures (target kestrel_pictures).

#include <array>

namespace kestrel::pictures {

inline constexpr const char* kHandset = ":/pictures/handset.bmp";
inline constexpr const char* kCarStraight = ":/pictures/car_straight.bmp";
inline constexpr const char* kCarLeft = ":/pictures/car_left.bmp";
inline constexpr const char* kCarRight = ":/pictures/car_right.bmp";
inline constexpr const char* kBackdrop = ":/pictures/backdrop.jpg";

// The lit look of key 1 to 6; nullptr for any other number.
const char* LitKey(int key);

// The application icon is drawn at these sizes in pixels; the build reads
// them from this line to embed and install each.
inline constexpr std::array<int, 8> kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// The icon at one of kIconSizes; nullptr for any other size.
const char* Icon(int size);

}  // namespace kestrel::pictures
