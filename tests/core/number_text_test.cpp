// Numbers as printed text.
#include "runtime/core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/string_support.h"

namespace {

using NumberTextTest = StringTest;

// The argument's type picks which number_to_text conversion runs, so callers must pass exactly the
// type they mean to test. The result has to be marked temporary; its characters are then copied
// into a std::string, so the comparison is on text rather than on descriptors.
template <class Number>
std::string shown(Number value) {
  rt::string_desc* s = rt::number_to_text(value);
  EXPECT_EQ(s->temporary, 1);
  return std::string(rt::string_view_of(s));
}

// The first column belongs to the sign: a minus, or a space for zero and positive numbers. The
// values sit at the limits of each width, where a conversion through a narrower or wrongly signed
// type would show.
TEST_F(NumberTextTest, Integers) {
  EXPECT_EQ(shown(std::int8_t{-128}), "-128");
  EXPECT_EQ(shown(std::int8_t{0}), " 0");
  // The braces keep the 16-bit type; a bare 32767 would be an int and test another conversion.
  EXPECT_EQ(shown(std::int16_t{32767}), " 32767");
  EXPECT_EQ(shown(std::int16_t{-1}), "-1");
  EXPECT_EQ(shown(std::int32_t{3}), " 3");
  EXPECT_EQ(shown(std::numeric_limits<std::int32_t>::min()), "-2147483648");
  // Taken from numeric_limits because 9223372036854775808 without its minus fits no signed 64-bit
  // literal.
  EXPECT_EQ(shown(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  // The LL suffix makes this a long long, which is a different type from std::int64_t where that
  // is long, as on 64-bit Linux.
  EXPECT_EQ(shown(9223372036854775807LL), " 9223372036854775807");
  EXPECT_EQ(shown(std::uint8_t{255}), " 255");
  EXPECT_EQ(shown(std::uint16_t{65535}), " 65535");
  EXPECT_EQ(shown(std::uint32_t{4294967295u}), " 4294967295");
  EXPECT_EQ(shown(std::numeric_limits<std::uint64_t>::max()), " 18446744073709551615");
  EXPECT_EQ(shown(0ULL), " 0");
}

// At most seven significant digits are shown, without trailing zeros or a zero before the point.
// From 1E+07 upwards the exponent form takes over. Small values stay plain while exponent minus
// digit count is at least -8: one third, with exponent -1 and seven digits, is just inside.
TEST_F(NumberTextTest, SinglePrecision) {
  const struct {
    float value;
    const char* text;
  } table[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {100.0f, " 100"},
      {-42.0f, "-42"},
      {0.5f, " .5"},
      {-0.5f, "-.5"},
      {1234567.0f, " 1234567"},
      {123456.7f, " 123456.7"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {0.000001f, " .000001"},
      {0.000000001f, " 1E-09"},
      {1.0f / 3.0f, " .3333333"},
      {-2.0f / 3.0f, "-.6666667"},
      {3.0f, " 3"},
      {1.5f, " 1.5"},
      {0.1f, " .1"},
      {9999999.0f, " 9999999"},
      {0.00000012345f, " 1.2345E-07"},  // exponent - count = -7 - 5 = -12: exponent form
      {0.0000012345f, " 1.2345E-06"},   // -6 - 5 = -11
      {0.0012345f, " .0012345"},        // -3 - 5 = -8: still plain
      {0.00012345f, " 1.2345E-04"},     // -4 - 5 = -9
      {1e38f, " 1E+38"},
      {-3.4028235e38f, "-3.402823E+38"},
      {std::numeric_limits<float>::min(), " 1.175494E-38"},
      {1e-38f, " 9.999999E-39"},  // below the normal range: fewer bits, the seventh digit shows it
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {86399.95f, " 86399.95"},
      {5.4945054f, " 5.494505"},
  };
  for (const auto& row : table) EXPECT_EQ(shown(row.value), row.text) << row.value;
}

// Up to sixteen digits here, with D as the exponent mark, and the limit for plain small values is
// -17: 1e-17 gives -17 - 1 = -18 and takes the exponent form. This is not simple rounding to
// sixteen digits: 4.35 * 100 is about 434.99999999999994 and still shows as 435, while
// 9999999999999998 keeps its last digit.
TEST_F(NumberTextTest, DoublePrecision) {
  const struct {
    double value;
    const char* text;
  } table[] = {
      {1.0 / 3.0, " .3333333333333333"},
      {1e16, " 1D+16"},
      {4.35 * 100, " 435"},
      {std::nextafter(1.0, 0.0), " 1"},
      {123456789012345678.0, " 1.234567890123457D+17"},
      {0.0, " 0"},
      {-0.0, " 0"},
      {-42.0, "-42"},
      {0.1, " .1"},
      {0.1 + 0.2, " .3"},  // 0.30000000000000004: the sixteenth digit is 0 already
      {2.0 / 3.0, " .6666666666666666"},
      {1e15, " 1000000000000000"},
      {9999999999999998.0, " 9999999999999998"},
      {1e-300, " 1D-300"},
      {-1.5e300, "-1.5D+300"},
      {1e-17, " 1D-17"},
      {0.0000000000000001, " .0000000000000001"},  // e - count = -16 - 1 = -17: plain
      {12345.678, " 12345.678"},
  };
  for (const auto& row : table) EXPECT_EQ(shown(row.value), row.text) << row.value;
  EXPECT_EQ(shown(1.0L / 3.0L), " .3333333333333333");  // extended precision goes through double
}

// The sign column holds here too: a space before positive infinity and before this NaN.
TEST_F(NumberTextTest, ValuesWithoutDigitsKeepTheFormattingRoutinesText) {
  EXPECT_EQ(shown(std::numeric_limits<float>::infinity()), " INF");
  EXPECT_EQ(shown(-std::numeric_limits<double>::infinity()), "-INF");
  EXPECT_EQ(shown(std::numeric_limits<double>::quiet_NaN()), " NAN");
}

// Calls number_to_text directly, since the returned pointer itself must be nothing_string, for a
// float and an integer alike.
TEST_F(NumberTextTest, NothingWhileAnErrorIsPending) {
  rt::pending_error = 5;
  EXPECT_EQ(rt::number_to_text(1.5f), rt::nothing_string);
  EXPECT_EQ(rt::number_to_text(7), rt::nothing_string);
}

}  // namespace
