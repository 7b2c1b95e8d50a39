#include "race/texts.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "race/numbers.h"

namespace Unit1 {
namespace {

// Truncates toward zero; values beyond 64 bits saturate rather than overflow.
std::int64_t TruncatedInteger(long double value) {
  constexpr long double kLimit = 9223372036854775807.0L;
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
  return NumberText(seconds) + ":" + std::to_string(TruncatedInteger(Ext(fraction) * 100));
}

}  // namespace Unit1
