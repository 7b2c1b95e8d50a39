#include "assets/pictures.h"

#include <array>

namespace kestrel::pictures {

const char* LitKey(int key) {
  static constexpr std::array<const char*, 6> kLit = {
      ":/pictures/key1_lit.bmp", ":/pictures/key2_lit.bmp", ":/pictures/key3_lit.bmp",
      ":/pictures/key4_lit.bmp", ":/pictures/key5_lit.bmp", ":/pictures/key6_lit.bmp",
  };
  return key >= 1 && key <= 6 ? kLit[key - 1] : nullptr;
}

const char* Icon(int size) {
  static constexpr std::array<const char*, kIconSizes.size()> kIcons = {
      ":/pictures/icon_16.png",  ":/pictures/icon_22.png",  ":/pictures/icon_24.png",
      ":/pictures/icon_32.png",  ":/pictures/icon_48.png",  ":/pictures/icon_64.png",
      ":/pictures/icon_128.png", ":/pictures/icon_256.png",
  };
  for (std::size_t i = 0; i < kIconSizes.size(); ++i) {
    if (kIconSizes[i] == size) return kIcons[i];
  }
  return nullptr;
}

}  // namespace kestrel::pictures
