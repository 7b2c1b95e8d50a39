#pragma once
// The model's number rule: each formula is worked out in x87 extended
// precision and rounded to double only when it is stored.

namespace Unit1 {

constexpr long double Ext(double value) {
  return static_cast<long double>(value);
}
constexpr double Stored(long double value) {
  return static_cast<double>(value);
}

}  // namespace Unit1
