#pragma once
// The model's number rule: each formula is worked out in x87 extended
// precision and rounded to double only when it is stored.

#include <limits>

namespace Unit1 {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the race model needs x87 extended precision for long double");

constexpr long double Ext(double value) {
  return static_cast<long double>(value);
}
constexpr double Stored(long double value) {
  return static_cast<double>(value);
}

}  // namespace Unit1
