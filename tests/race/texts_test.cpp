/*
 * Checks the exact strings made from numbers: NumberText drops the fraction toward zero, and
 * ClockText joins the whole part and the truncated hundredths with a colon, without padding, so 0
 * gives "0:0".
 */
#include <gtest/gtest.h>

#include "race/texts.h"

namespace Unit1 {
namespace {

TEST(NumberText, TruncatesTowardZeroWithoutDecorations) {
  // A value between -1 and 0 loses its minus sign, and one too large for a signed 64-bit integer
  // shows as the largest of those.
  const std::pair<double, const char*> cases[] = {{0, "0"},
                                                  {7.98, "7"},
                                                  {305.784, "305"},
                                                  {1999.9999, "1999"},
                                                  {2000, "2000"},
                                                  {1234567, "1234567"},
                                                  {-0.5, "0"},
                                                  {-2000.7, "-2000"},
                                                  {1e300, "9223372036854775807"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(NumberText(value), text) << value;
}

TEST(ClockText, HundredthsComeFromTheExtendedProduct) {
  // 0.06 as a double lies just below 0.06; rounded to double first the
  // product would be 6.
  EXPECT_EQ(ClockText(0.06), "0:5");
  EXPECT_EQ(ClockText(0), "0:0");
  EXPECT_EQ(ClockText(1.25), "1:25");
  EXPECT_EQ(ClockText(12.5), "12:50");
}

}  // namespace
}  // namespace Unit1
