#pragma once
// The x87's extended precision in software, for machines whose long double is
// something else: a 64-bit significand with its leading bit, and every
// operation rounded to nearest, ties to even, exactly as the x87 does it.
// Plain integer arithmetic rather than MPFR at 64 bits: the same roundings at
// a fraction of the cost per operation, which a search over many races feels.
//
// Finite values only. The exponent is far wider than the x87's; the race's
// values stay within a few powers of two of the doubles they come from, so
// neither overflow nor gradual underflow of the extended format is modelled.
// An infinite or NaN double comes in as a finite value of 2^1024 or more in
// size: beyond every double, it compares as out of range and is stored as
// infinity. Dividing by zero is not allowed.

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <utility>

namespace Unit1 {

// std::bit_cast, or the builtin behind it where the standard library lacks
// it, as the libc++ of Debian 12's Emscripten does.
template <typename To, typename From>
constexpr To BitCast(const From& from) {
#ifdef __cpp_lib_bit_cast
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

template <typename T>
concept WholeNumber = std::integral<T> && !std::same_as<T, bool>;

class SoftExtended {
 public:
  constexpr SoftExtended() = default;  // +0

  // Exact for every finite double, as on the x87.
  // A long double literal would pass through double and lose its digits;
  // the formulas' constants are named extended values instead.
  SoftExtended(long double) = delete;
  constexpr SoftExtended(double value) {  // implicit, as for long double
    const auto bits = BitCast<std::uint64_t>(value);
    negative_ = (bits >> 63) != 0;
    const auto field = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (field == 0) {
      if (fraction == 0) return;
      const int zeros = std::countl_zero(fraction);
      significand_ = fraction << zeros;
      exponent_ = -1074 - zeros;
    } else {
      significand_ = (fraction | std::uint64_t{1} << 52) << 11;
      exponent_ = field - 1075 - 11;
    }
  }

  // Exact for every integer of up to 64 bits.
  template <WholeNumber Integer>
  constexpr SoftExtended(Integer value) {  // implicit, as for long double
    negative_ = value < 0;
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (negative_) magnitude = std::uint64_t{0} - magnitude;
    if (magnitude == 0) {
      negative_ = false;
      return;
    }
    const int zeros = std::countl_zero(magnitude);
    significand_ = magnitude << zeros;
    exponent_ = -zeros;
  }

  // From the x87's layout: sign and biased exponent in 16 bits, then the
  // significand with its explicit leading bit.
  static constexpr SoftExtended FromBits(std::uint16_t sign_and_exponent,
                                         std::uint64_t significand) {
    const bool negative = (sign_and_exponent >> 15) != 0;
    if (significand == 0) return Zero(negative);
    const int zeros = std::countl_zero(significand);
    return Make(negative, (sign_and_exponent & 0x7FFF) - kBias - 63 - zeros, significand << zeros);
  }
  constexpr std::uint16_t SignAndExponent() const {
    const int sign = negative_ ? 0x8000 : 0;
    if (significand_ == 0) return static_cast<std::uint16_t>(sign);
    return static_cast<std::uint16_t>(sign | (exponent_ + 63 + kBias));
  }
  constexpr std::uint64_t Significand() const { return significand_; }

  // Rounded to nearest double, ties to even, as when the x87 stores a double.
  constexpr double ToDouble() const {
    const std::uint64_t sign = negative_ ? std::uint64_t{1} << 63 : 0;
    if (significand_ == 0) return BitCast<double>(sign);
    const std::int64_t top = std::int64_t{exponent_} + 63;  // of the leading bit
    if (top > 1023) return BitCast<double>(sign | kInfinityBits);
    // The rounded significand is added onto the exponent field below the
    // leading bit's place, so a carry out of it lands in the exponent, and
    // past the largest finite exponent becomes infinity.
    if (top >= -1022) {
      const std::uint64_t kept = RoundedShift(significand_, 11);
      return BitCast<double>(sign | ((static_cast<std::uint64_t>(top + 1022) << 52) + kept));
    }
    const std::int64_t shift = -1074 - std::int64_t{exponent_};  // to units of 2^-1074
    if (shift > 64) return BitCast<double>(sign);                // below half the least
    return BitCast<double>(sign | RoundedShift(significand_, static_cast<int>(shift)));
  }

  // The integer part, toward zero.
  constexpr SoftExtended Trunc() const {
    if (significand_ == 0 || exponent_ >= 0) return *this;
    if (exponent_ <= -64) return Zero(negative_);
    const std::uint64_t fraction = (std::uint64_t{1} << -exponent_) - 1;
    return Make(negative_, exponent_, significand_ & ~fraction);
  }

  // The nearest integer, ties to even.
  constexpr SoftExtended RoundHalfEven() const {
    if (significand_ == 0 || exponent_ >= 0) return *this;
    if (exponent_ < -64) return Zero(negative_);
    const std::uint64_t integer = RoundedShift(significand_, -exponent_);
    if (integer == 0) return Zero(negative_);
    SoftExtended result(integer);
    result.negative_ = negative_;
    return result;
  }

  // Toward zero; the value must lie within the range of a 64-bit integer.
  constexpr std::int64_t TruncatedInt64() const {
    std::uint64_t magnitude = 0;
    if (exponent_ > 0)
      magnitude = ~std::uint64_t{0};  // out of range; kept free of undefined shifts
    else if (exponent_ == 0)
      magnitude = significand_;
    else if (exponent_ > -64)
      magnitude = significand_ >> -exponent_;
    return static_cast<std::int64_t>(negative_ ? std::uint64_t{0} - magnitude : magnitude);
  }

  constexpr SoftExtended operator-() const {
    SoftExtended result = *this;
    result.negative_ = !negative_;
    return result;
  }

  friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) {
    if (b.significand_ == 0) return a.significand_ == 0 ? Zero(a.negative_ && b.negative_) : a;
    if (a.significand_ == 0) return b;
    if (MagnitudeBelow(a, b)) std::swap(a, b);
    // The smaller operand aligned to the larger one's last place: `high` the
    // part above it, `low` the 64 bits below, where a set lowest bit stands
    // for any bits lost further down.
    const std::int64_t apart = std::int64_t{a.exponent_} - b.exponent_;
    std::uint64_t high = 0, low = 0;
    if (apart == 0) {
      high = b.significand_;
    } else if (apart < 64) {
      high = b.significand_ >> apart;
      low = b.significand_ << (64 - apart);
    } else if (apart == 64) {
      low = b.significand_;
    } else if (apart < 128) {
      low = b.significand_ >> (apart - 64);
      low |= (b.significand_ << (128 - apart)) != 0 ? 1 : 0;
    } else {
      low = 1;
    }
    std::int64_t exponent = a.exponent_;
    std::uint64_t kept = 0;
    if (a.negative_ == b.negative_) {
      kept = a.significand_ + high;
      if (kept < high) {  // carried out: one place more
        low = (low >> 1) | (low & 1) | (kept << 63);
        kept = (kept >> 1) | kHalf;
        ++exponent;
      }
    } else {
      // The larger minus the smaller, over 128 bits. Below a leading zero
      // or two only exact bits can come up, as then the operands were at
      // most one place apart.
      kept = a.significand_ - high - (low != 0 ? 1 : 0);
      low = std::uint64_t{0} - low;
      if (kept == 0) {
        if (low == 0) return Zero(false);
        const int zeros = std::countl_zero(low);
        return Make(a.negative_, exponent - 64 - zeros, low << zeros);
      }
      const int zeros = std::countl_zero(kept);
      if (zeros != 0) {
        kept = (kept << zeros) | (low >> (64 - zeros));
        low <<= zeros;
        exponent -= zeros;
      }
    }
    if (low > kHalf || (low == kHalf && (kept & 1) != 0)) {
      if (++kept == 0) return Make(a.negative_, exponent + 1, kHalf);
    }
    return Make(a.negative_, exponent, kept);
  }
  friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) { return a + -b; }

  friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) {
    const bool negative = a.negative_ != b.negative_;
    if (a.significand_ == 0 || b.significand_ == 0) return Zero(negative);
    // The product of two leading bits has 127 or 128 bits: keep the upper
    // 64, rounded by the lower.
    const Wide product = Wide{a.significand_} * b.significand_;
    auto upper = static_cast<std::uint64_t>(product >> 64);
    auto lower = static_cast<std::uint64_t>(product);
    std::int64_t exponent = std::int64_t{a.exponent_} + b.exponent_ + 64;
    if ((upper >> 63) == 0) {
      upper = (upper << 1) | (lower >> 63);
      lower <<= 1;
      --exponent;
    }
    if (lower > kHalf || (lower == kHalf && (upper & 1) != 0)) {
      if (++upper == 0) return Make(negative, exponent + 1, kHalf);
    }
    return Make(negative, exponent, upper);
  }

  friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) {
    const bool negative = a.negative_ != b.negative_;
    if (a.significand_ == 0) return Zero(negative);
    // The dividend is placed so the quotient has exactly 64 bits; two more
    // come by long division, and a sticky bit for the remainder.
    std::int64_t exponent = std::int64_t{a.exponent_} - b.exponent_ - 64;
    Wide numerator = Wide{a.significand_} << 64;
    if (a.significand_ >= b.significand_) {
      numerator >>= 1;
      ++exponent;
    }
    const Wide quotient = numerator / b.significand_;
    Wide remainder = numerator - quotient * b.significand_;
    Wide digits = quotient;
    for (int bit = 0; bit < 2; ++bit) {
      remainder <<= 1;
      const bool one = remainder >= b.significand_;
      if (one) remainder -= b.significand_;
      digits = (digits << 1) | Wide{one};
    }
    return Round(negative, exponent - 3, (digits << 1) | Wide{remainder != 0});
  }

  friend constexpr bool operator==(SoftExtended a, SoftExtended b) {
    if (a.significand_ == 0 || b.significand_ == 0) return a.significand_ == b.significand_;
    return a.negative_ == b.negative_ && a.exponent_ == b.exponent_ &&
           a.significand_ == b.significand_;
  }
  friend constexpr std::partial_ordering operator<=>(SoftExtended a, SoftExtended b) {
    const int sign_a = a.significand_ == 0 ? 0 : a.negative_ ? -1 : 1;
    const int sign_b = b.significand_ == 0 ? 0 : b.negative_ ? -1 : 1;
    if (sign_a != sign_b || sign_a == 0) return sign_a <=> sign_b;
    if (a == b) return std::partial_ordering::equivalent;
    return MagnitudeBelow(a, b) == (sign_a > 0) ? std::partial_ordering::less
                                                : std::partial_ordering::greater;
  }

 private:
  using Wide = unsigned __int128;
  static constexpr int kBias = 16383;
  static constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;  // also the leading bit
  static constexpr std::uint64_t kInfinityBits = std::uint64_t{0x7FF} << 52;

  static constexpr SoftExtended Make(bool negative, std::int64_t exponent,
                                     std::uint64_t significand) {
    SoftExtended result;
    result.negative_ = negative;
    result.exponent_ = static_cast<std::int32_t>(exponent);
    result.significand_ = significand;
    return result;
  }
  static constexpr SoftExtended Zero(bool negative) { return Make(negative, 0, 0); }

  static constexpr bool MagnitudeBelow(SoftExtended a, SoftExtended b) {
    return a.exponent_ != b.exponent_ ? a.exponent_ < b.exponent_ : a.significand_ < b.significand_;
  }

  // value >> shift rounded to nearest, ties to even; shift from 1 to 64. The
  // result may carry into one more bit.
  static constexpr std::uint64_t RoundedShift(std::uint64_t value, int shift) {
    const std::uint64_t kept = shift == 64 ? 0 : value >> shift;
    const std::uint64_t rest = shift == 64 ? value : value & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    return kept + ((rest > half || (rest == half && (kept & 1) != 0)) ? 1 : 0);
  }

  // magnitude x 2^exponent rounded to 64 bits. A set lowest bit may stand
  // for any nonzero rest below it when at least two bits separate it from
  // the rounding place: the true value and this one then round alike.
  static constexpr SoftExtended Round(bool negative, std::int64_t exponent, Wide magnitude) {
    const auto high = static_cast<std::uint64_t>(magnitude >> 64);
    const auto low = static_cast<std::uint64_t>(magnitude);
    const int width = high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(low);
    if (width <= 64) return Make(negative, exponent - (64 - width), low << (64 - width));
    const int shift = width - 64;
    Wide kept = magnitude >> shift;
    const Wide rest = magnitude & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    if ((kept >> 64) != 0) return Make(negative, exponent + shift + 1, std::uint64_t{1} << 63);
    return Make(negative, exponent + shift, static_cast<std::uint64_t>(kept));
  }

  bool negative_ = false;
  std::int32_t exponent_ = 0;      // value = significand_ x 2^exponent_
  std::uint64_t significand_ = 0;  // leading bit set, or zero for a zero
};

}  // namespace Unit1
