#pragma once
// Resource paths of the embedded pictures (target kestrel_pictures).

namespace kestrel::pictures {

inline constexpr const char* kHandset = ":/pictures/handset.bmp";
inline constexpr const char* kCarStraight = ":/pictures/car_straight.bmp";
inline constexpr const char* kCarLeft = ":/pictures/car_left.bmp";
inline constexpr const char* kCarRight = ":/pictures/car_right.bmp";
inline constexpr const char* kBackdrop = ":/pictures/backdrop.jpg";

// The lit look of key 1 to 6; nullptr for any other number.
const char* LitKey(int key);

}  // namespace kestrel::pictures
