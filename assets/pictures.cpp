/*
 * Turns key numbers and icon sizes into resource paths held in static storage, which callers must
 * not free.
 */
#include "assets/pictures.h"

#include <array>
#include <string>

namespace kestrel::pictures {

const char* LitKey(int key) {
  static constexpr std::array<const char*, 6> kLit = {
      ":/pictures/key1_lit.bmp", ":/pictures/key2_lit.bmp", ":/pictures/key3_lit.bmp",
      ":/pictures/key4_lit.bmp", ":/pictures/key5_lit.bmp", ":/pictures/key6_lit.bmp",
  };
  // Keys count from 1, so key 6 reads kLit[5].
  return key >= 1 && key <= 6 ? kLit[key - 1] : nullptr;
}

const char* Icon(int size) {
  // Built once, on the first call; being static, the strings outlive the call and keep the
  // returned c_str() pointers valid.
  static const std::array<std::string, kIconSizes.size()> kIcons = [] {
    std::array<std::string, kIconSizes.size()> paths;
    for (std::size_t i = 0; i < kIconSizes.size(); ++i)
      paths[i] = ":/pictures/icon_" + std::to_string(kIconSizes[i]) + ".png";
    return paths;
  }();
  for (std::size_t i = 0; i < kIconSizes.size(); ++i) {
    if (kIconSizes[i] == size) return kIcons[i].c_str();
  }
  return nullptr;
}

}  // namespace kestrel::pictures
