#pragma once
// The model's number rule: each formula is worked out in extended precision (a
// 64-bit significand, every operation rounded to nearest, ties to even) and
// rounded to double only when it is stored. Where long double is the x87's
// format that is the hardware; elsewhere, or when the build sets
// KESTREL_SOFT_EXTENDED, the software type with the same roundings.

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "race/soft_extended.h"

#if defined(KESTREL_SOFT_EXTENDED) || LDBL_MANT_DIG != 64
#define KESTREL_EXTENDED_IN_SOFTWARE 1
#endif

namespace Unit1 {

#ifdef KESTREL_EXTENDED_IN_SOFTWARE

using Extended = SoftExtended;

constexpr Extended Ext(double value) {
  return Extended(value);
}
constexpr double Stored(Extended value) {
  return value.ToDouble();
}
constexpr Extended Trunc(Extended value) {
  return value.Trunc();
}
constexpr Extended RoundHalfEven(Extended value) {
  return value.RoundHalfEven();
}
constexpr std::int64_t TruncatedInt64(Extended value) {
  return value.TruncatedInt64();
}
constexpr Extended ExtendedBits(std::uint16_t sign_and_exponent, std::uint64_t significand) {
  return Extended::FromBits(sign_and_exponent, significand);
}

#else

using Extended = long double;

constexpr Extended Ext(double value) {
  return static_cast<long double>(value);
}
constexpr double Stored(Extended value) {
  return static_cast<double>(value);
}
inline Extended Trunc(Extended value) {
  return std::trunc(value);
}
// The rounding mode is never changed from to nearest.
inline Extended RoundHalfEven(Extended value) {
  return std::nearbyint(value);
}
constexpr std::int64_t TruncatedInt64(Extended value) {
  return static_cast<std::int64_t>(value);
}
constexpr Extended ExtendedBits(std::uint16_t sign_and_exponent, std::uint64_t significand) {
  Extended value = static_cast<Extended>(significand);  // exact, as are the halvings
  for (int exponent = (sign_and_exponent & 0x7FFF) - 16383 - 63; exponent != 0;)
    exponent < 0 ? (value /= 2, ++exponent) : (value *= 2, --exponent);
  return (sign_and_exponent >> 15) != 0 ? -value : value;
}

#endif

// The decimal constants of the formulas, each the extended value nearest to it.
inline constexpr Extended kSixThousandths = ExtendedBits(0x3FF7, 0xC49BA5E353F7CED9);    // 0.006
inline constexpr Extended kSixHundredths = ExtendedBits(0x3FFA, 0xF5C28F5C28F5C28F);     // 0.06
inline constexpr Extended kOneTenth = ExtendedBits(0x3FFB, 0xCCCCCCCCCCCCCCCD);          // 0.1
inline constexpr Extended kTwelveHundredths = ExtendedBits(0x3FFB, 0xF5C28F5C28F5C28F);  // 0.12

}  // namespace Unit1
