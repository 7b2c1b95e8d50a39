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

}  // namespace kestrel::pictures
