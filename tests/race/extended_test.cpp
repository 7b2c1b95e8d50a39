// The software extended type against the x87 itself, bit for bit, over
// millions of operands chosen where roundings go wrong: ties, values next to
// powers of two, the game's constants, negatives, cancellation, and values
// that round to the same double from both sides.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "race/numbers.h"
#include "race/soft_extended.h"

namespace Unit1 {
namespace {

constexpr int kBias = 16383;

struct Bits {
  std::uint16_t sign_and_exponent;
  std::uint64_t significand;
  bool operator==(const Bits&) const = default;
};

std::string Show(Bits bits) {
  char text[40];
  std::snprintf(text, sizeof text, "%04" PRIX16 ":%016" PRIX64, bits.sign_and_exponent,
                bits.significand);
  return text;
}

Bits BitsOf(SoftExtended value) {
  return {value.SignAndExponent(), value.Significand()};
}

// A finite extended value with its leading bit at 2^exponent.
Bits Value(bool negative, int exponent, std::uint64_t significand) {
  return {static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (exponent + kBias)),
          significand | std::uint64_t{1} << 63};
}
Bits Zero(bool negative) {
  return {static_cast<std::uint16_t>(negative ? 0x8000 : 0), 0};
}
int ExponentOf(Bits bits) {
  return (bits.sign_and_exponent & 0x7FFF) - kBias;
}

#if LDBL_MANT_DIG == 64
Bits BitsOf(long double value) {
  unsigned char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  Bits bits{};
  std::memcpy(&bits.significand, bytes, 8);
  std::memcpy(&bits.sign_and_exponent, bytes + 8, 2);
  return bits;
}
#endif

// Each constant against its decimal n / d by integer arithmetic alone: the
// significand times d lies within half of d of n scaled to the same place.
TEST(ExtendedConstants, AreTheExtendedValuesNearestTheirDecimals) {
  struct Case {
    const char* decimal;
    Extended value;
    unsigned numerator, denominator;
  };
  const Case cases[] = {{"0.006", kSixThousandths, 6, 1000},
                        {"0.06", kSixHundredths, 6, 100},
                        {"0.1", kOneTenth, 1, 10},
                        {"0.12", kTwelveHundredths, 12, 100}};
  using Wide = unsigned __int128;
  for (const Case& c : cases) {
    const Bits bits = BitsOf(c.value);
    ASSERT_EQ(bits.significand >> 63, 1u) << c.decimal;
    const int shift = 63 - ExponentOf(bits);  // the significand is value x 2^shift
    ASSERT_TRUE(shift > 63 && shift < 80) << c.decimal;
    const Wide made = Wide{bits.significand} * c.denominator;
    const Wide target = Wide{c.numerator} << shift;
    const Wide error = made > target ? made - target : target - made;
    EXPECT_LT(error * 2, Wide{c.denominator}) << c.decimal;
    EXPECT_EQ(bits.sign_and_exponent >> 15, 0) << c.decimal;
  }
}

#if LDBL_MANT_DIG == 64

long double Hard(Bits bits) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &bits.significand, 8);
  std::memcpy(bytes + 8, &bits.sign_and_exponent, 2);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}
SoftExtended Soft(Bits bits) {
  return SoftExtended::FromBits(bits.sign_and_exponent, bits.significand);
}

TEST(ExtendedConstants, MatchTheCompilersOwnLongDoubleLiterals) {
  EXPECT_EQ(BitsOf(kSixThousandths), BitsOf(0.006L));
  EXPECT_EQ(BitsOf(kSixHundredths), BitsOf(0.06L));
  EXPECT_EQ(BitsOf(kOneTenth), BitsOf(0.1L));
  EXPECT_EQ(BitsOf(kTwelveHundredths), BitsOf(0.12L));
}

using Rng = std::mt19937_64;
using Pair = std::pair<Bits, Bits>;

int Uniform(Rng& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}
bool Coin(Rng& rng) {
  return (rng() & 1) != 0;
}

Bits RandomValue(Rng& rng, int low, int high) {
  return Value(Coin(rng), Uniform(rng, low, high), rng());
}

// The numbers the game's formulas meet: constants, integers, and doubles
// like its speeds, revolutions and distances.
Bits GameValue(Rng& rng) {
  static const Bits kNumbers[] = {BitsOf(kSixThousandths),
                                  BitsOf(kSixHundredths),
                                  BitsOf(kOneTenth),
                                  BitsOf(kTwelveHundredths),
                                  BitsOf(1.0L),
                                  BitsOf(2.0L),
                                  BitsOf(3.0L),
                                  BitsOf(5.0L),
                                  BitsOf(9.0L),
                                  BitsOf(10.0L),
                                  BitsOf(20.0L),
                                  BitsOf(60.0L),
                                  BitsOf(64.0L),
                                  BitsOf(100.0L),
                                  BitsOf(128.0L),
                                  BitsOf(150.0L),
                                  BitsOf(350.0L),
                                  BitsOf(500.0L),
                                  BitsOf(1000.0L),
                                  BitsOf(5000.0L),
                                  BitsOf(8000.0L),
                                  BitsOf(8500.0L),
                                  BitsOf(17550.0L)};
  switch (Uniform(rng, 0, 4)) {
    case 0:
      return kNumbers[Uniform(rng, 0, std::size(kNumbers) - 1)];
    case 1:  // revolutions, speeds, distances as stored doubles
      return BitsOf(
          static_cast<long double>(std::uniform_real_distribution<double>(-20000, 20000)(rng)));
    case 2:  // Random_Below results times 100, and small counts
      return BitsOf(static_cast<long double>(Uniform(rng, -100, 100) * 100));
    case 3:  // sums of the clock's and countdown's steps
      return BitsOf(static_cast<long double>(Stored(Uniform(rng, 0, 5000) * kSixHundredths)));
    default:
      return RandomValue(rng, -12, 16);
  }
}

// Pairs of one kind; each pair meets every operation.
struct Kind {
  const char* name;
  std::function<Pair(Rng&)> make;
};
void PrintTo(const Kind& kind, std::ostream* out) {
  *out << kind.name;
}

// A value whose sum with a is exactly halfway between two neighbours of a
// when no carry moves the last place: an odd multiple of half a's last unit.
Bits HalfUnitsOf(Rng& rng, Bits a) {
  const std::uint64_t odd = (rng() >> Uniform(rng, 1, 63)) | 1;
  const int width = 64 - std::countl_zero(odd);
  return Value(Coin(rng), ExponentOf(a) - 64 + width - 1, odd << (64 - width));
}

// An odd number of a few bits times a power of two: its products with a
// 64-bit significand often end exactly on a half.
Bits FewBits(Rng& rng) {
  const std::uint64_t odd = (rng() >> Uniform(rng, 56, 63)) | 1;
  const int width = 64 - std::countl_zero(odd);
  return Value(Coin(rng), Uniform(rng, -8, 8), odd << (64 - width));
}

// Significands at the edges of a binade.
std::uint64_t EdgeSignificand(Rng& rng) {
  const std::uint64_t delta = rng() >> Uniform(rng, 40, 63);
  return Coin(rng) ? (std::uint64_t{1} << 63) + delta : ~std::uint64_t{0} - delta;
}

// Extended values around the points where rounding to double changes: half
// way between two doubles, give or take a few last units, in the normal,
// subnormal and overflowing ranges of double.
Bits AroundDoubleMidpoint(Rng& rng) {
  int exponent = 0;
  switch (Uniform(rng, 0, 3)) {
    case 0:
      exponent = Uniform(rng, -60, 60);
      break;
    case 1:
      exponent = Uniform(rng, -1080, -1015);
      break;
    case 2:
      exponent = Uniform(rng, 1015, 1024);
      break;
    default:
      exponent = Uniform(rng, -1022, 1023);
  }
  // The bit worth half a double's last place: ten places from the bottom
  // for normal doubles, higher for subnormal ones, none below them.
  const int half_bit = exponent >= -1022 ? 10 : -1012 - exponent;
  std::uint64_t significand = rng() | std::uint64_t{1} << 63;
  if (half_bit <= 63) {
    const std::uint64_t through =
        half_bit == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << half_bit) - 1;
    significand = (significand & ~through) | std::uint64_t{1} << half_bit | std::uint64_t{1} << 63;
    significand += static_cast<std::uint64_t>(Uniform(rng, -3, 3));
    significand |= std::uint64_t{1} << 63;
  }
  return Value(Coin(rng), exponent, significand);
}

const Kind kKinds[] = {
    {"Random",
     [](Rng& rng) {
       if (Uniform(rng, 0, 63) == 0) return Pair{Zero(Coin(rng)), RandomValue(rng, -70, 70)};
       const Bits a = RandomValue(rng, -1200, 1200);
       const int spread = Coin(rng) ? 70 : 2500;
       const int b_exponent =
           std::clamp(ExponentOf(a) + Uniform(rng, -spread, spread), -3000, 3000);
       return Pair{a, Value(Coin(rng), b_exponent, rng())};
     }},
    {"Ties",
     [](Rng& rng) {
       const Bits a = RandomValue(rng, -40, 40);
       return Coin(rng) ? Pair{a, HalfUnitsOf(rng, a)} : Pair{FewBits(rng), a};
     }},
    {"NearPowersOfTwo",
     [](Rng& rng) {
       static const int kApart[] = {0, 0, 1, 1, 2, 3, 62, 63, 64, 65, 66};
       const Bits a = Value(Coin(rng), Uniform(rng, -30, 30), EdgeSignificand(rng));
       const int apart =
           Coin(rng) ? kApart[Uniform(rng, 0, std::size(kApart) - 1)] : Uniform(rng, 0, 70);
       return Pair{a, Value(Coin(rng), ExponentOf(a) - apart, EdgeSignificand(rng))};
     }},
    {"GameConstants",
     [](Rng& rng) {
       return Pair{GameValue(rng), GameValue(rng)};
     }},
    {"NegativesAndCancellation",
     [](Rng& rng) {
       Bits a = RandomValue(rng, -60, 60);
       a.sign_and_exponent |= 0x8000;
       Bits b = a;
       b.significand += static_cast<std::uint64_t>(Uniform(rng, -4, 4));
       if ((b.significand >> 63) == 0) b.significand = std::uint64_t{1} << 63;
       if (Coin(rng)) b.sign_and_exponent ^= 0x8000;
       if (Coin(rng)) b.sign_and_exponent = static_cast<std::uint16_t>(b.sign_and_exponent - 1);
       return Pair{a, b};
     }},
    {"AroundDoubleMidpoints",
     [](Rng& rng) {
       return Pair{AroundDoubleMidpoint(rng), AroundDoubleMidpoint(rng)};
     }},
};

constexpr int kPairsPerKind = 250000;

class SoftAgainstX87 : public ::testing::TestWithParam<Kind> {
 protected:
  void Check(const char* what, Bits a, Bits b, Bits hard, Bits soft) {
    ++compared_;
    if (hard == soft) return;
    if (++mismatches_ <= 10)
      ADD_FAILURE() << what << " of " << Show(a) << " and " << Show(b) << ": x87 " << Show(hard)
                    << ", software " << Show(soft);
  }
  void Check(const char* what, Bits a, Bits b, double hard, double soft) {
    ++compared_;
    if (std::bit_cast<std::uint64_t>(hard) == std::bit_cast<std::uint64_t>(soft)) return;
    if (++mismatches_ <= 10)
      ADD_FAILURE() << what << " of " << Show(a) << " and " << Show(b) << ": x87 " << hard
                    << ", software " << soft;
  }
  void Check(const char* what, Bits a, Bits b, std::int64_t hard, std::int64_t soft) {
    ++compared_;
    if (hard == soft) return;
    if (++mismatches_ <= 10)
      ADD_FAILURE() << what << " of " << Show(a) << " and " << Show(b) << ": x87 " << hard
                    << ", software " << soft;
  }

  // A result, and the double it is stored as.
  void CheckResult(const char* what, Bits a, Bits b, long double hard, SoftExtended soft) {
    Check(what, a, b, BitsOf(hard), BitsOf(soft));
    Check(what, a, b, static_cast<double>(hard), soft.ToDouble());
  }

  void CheckOne(Bits a) {
    const long double hard = Hard(a);
    const SoftExtended soft = Soft(a);
    Check("double", a, a, static_cast<double>(hard), soft.ToDouble());
    Check("trunc", a, a, BitsOf(std::trunc(hard)), BitsOf(soft.Trunc()));
    Check("nearbyint", a, a, BitsOf(std::nearbyint(hard)), BitsOf(soft.RoundHalfEven()));
    if (std::fabs(hard) < 0x1p63L)
      Check("to int64", a, a, static_cast<std::int64_t>(hard), soft.TruncatedInt64());
    const double stored = static_cast<double>(hard);
    if (std::isfinite(stored))
      Check("from double", a, a, BitsOf(static_cast<long double>(stored)),
            BitsOf(SoftExtended(stored)));
  }

  void CheckPair(Bits a, Bits b) {
    const long double x = Hard(a), y = Hard(b);
    const SoftExtended u = Soft(a), v = Soft(b);
    CheckResult("sum", a, b, x + y, u + v);
    CheckResult("difference", a, b, x - y, u - v);
    CheckResult("product", a, b, x * y, u * v);
    if (y != 0) CheckResult("quotient", a, b, x / y, u / v);
    const std::int64_t hard_order = x < y ? -1 : x > y ? 1 : x == y ? 0 : 2;
    const std::int64_t soft_order = u < v ? -1 : u > v ? 1 : u == v ? 0 : 2;
    Check("comparison", a, b, hard_order, soft_order);
    Check("at most", a, b, std::int64_t{x <= y}, std::int64_t{u <= v});
    CheckOne(a);
    CheckOne(b);
  }

  std::int64_t compared_ = 0;
  std::int64_t mismatches_ = 0;
};

TEST_P(SoftAgainstX87, GivesTheSameBitsForEveryOperation) {
  Rng rng(20261216);
  for (int i = 0; i < kPairsPerKind; ++i) {
    const auto [a, b] = GetParam().make(rng);
    CheckPair(a, b);
    CheckPair(b, a);
  }
  std::printf("%s: %" PRId64 " results compared, %" PRId64 " mismatches\n", GetParam().name,
              compared_, mismatches_);
  EXPECT_EQ(mismatches_, 0);
}

INSTANTIATE_TEST_SUITE_P(Operands, SoftAgainstX87, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// Integers as the formulas bring them in: literals, Random_Below results,
// and whole 64-bit values.
TEST(SoftFromIntegers, AreExactLikeTheX87s) {
  Rng rng(7);
  std::int64_t mismatches = 0;
  const auto check = [&](auto integer) {
    if (BitsOf(static_cast<long double>(integer)) != BitsOf(SoftExtended(integer))) {
      if (++mismatches <= 10) ADD_FAILURE() << "from integer " << integer;
    }
  };
  for (std::int32_t literal : {0, 1, -1, 150, 8500, 17550, 2147483647, -2147483647 - 1})
    check(literal);
  check(std::numeric_limits<std::int64_t>::min());
  check(std::numeric_limits<std::int64_t>::max());
  check(std::numeric_limits<std::uint64_t>::max());
  for (int i = 0; i < 200000; ++i) {
    check(static_cast<std::int32_t>(rng()));
    check(static_cast<std::int64_t>(rng()) >> Uniform(rng, 0, 63));
    check(Uniform(rng, 0, 99) * 100);
  }
  EXPECT_EQ(mismatches, 0);
}

#endif

// Signed zeros as the x87 produces them, on whichever path is built.
TEST(ExtendedZeros, KeepTheirSignsAsTheX87Does) {
  const auto negative = [](Extended value) { return std::signbit(Stored(value)); };
  EXPECT_FALSE(negative(Ext(5) - Ext(5)));
  EXPECT_FALSE(negative(Ext(-0.0) + Ext(0.0)));
  EXPECT_TRUE(negative(Ext(-0.0) + Ext(-0.0)));
  EXPECT_TRUE(negative(Ext(-0.0) * 3));
  EXPECT_TRUE(negative(Ext(0.0) / -3));
  EXPECT_TRUE(negative(Trunc(Ext(-0.75))));
  EXPECT_TRUE(negative(RoundHalfEven(Ext(-0.5))));
  EXPECT_TRUE(Ext(-0.0) == Ext(0.0));
}

}  // namespace
}  // namespace Unit1
