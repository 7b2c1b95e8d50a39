#include "race/texts.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "race/numbers.h"

namespace Unit1 {
namespace {

// Truncates toward zero; values beyond 64 bits saturate rather than overflow.
std::int64_t TruncatedInteger(double value) {
  constexpr double kLimit = 0x1p63;
  if (std::isnan(value)) return 0;
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace

std::string NumberText(double value) {
  return std::to_string(TruncatedInteger(value));
}

std::string ClockText(double seconds) {
  const double fraction = seconds - std::trunc(seconds);  // exact in double
  // The product, under 100 in size, is truncated without being stored.
  const std::int64_t hundredths = std::isnan(fraction) ? 0 : TruncatedInt64(Ext(fraction) * 100);
  return NumberText(seconds) + ":" + std::to_string(hundredths);
}

}  // namespace Unit1
