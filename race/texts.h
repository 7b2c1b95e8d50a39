#pragma once
// How the dashboard shows numbers.

#include <string>

namespace Unit1 {

// The decimal digits of the value's integer part, truncated toward zero; no
// grouping, no decimal point.
std::string NumberText(double value);

// Seconds, ":", then the hundredths truncated, without a leading zero
// (1.02 s reads "1:2"). The hundredths come from the fractional part times
// 100 in extended precision: rounded to double first, 0.06 s would read "0:6".
std::string ClockText(double seconds);

}  // namespace Unit1
