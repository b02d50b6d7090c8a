// Rounding, subscript checks, the random-number generator and the seconds timer.
#include "runtime/core/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/core/clock.h"
#include "support/runtime_reset.h"

namespace {

class NumericTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_runtime_flags();
    rt::set_random_seed(rt::initial_random_seed);
    rt::set_seed_input(nullptr);
  }
  void TearDown() override {
    test_support::reset_runtime_flags();
    rt::set_clock_source(nullptr);
    rt::set_clock_base(0, 0);
  }
};

constexpr std::int64_t indefinite64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int32_t indefinite32 = std::numeric_limits<std::int32_t>::min();

TEST_F(NumericTest, RoundToIntTakesHalvesToEvenAndReadsLargeValuesAsUnsigned) {
  const struct {
    long double value;
    std::uint64_t bits;
  } table[] = {
      {2.5L, 2},
      {3.5L, 4},
      {-2.5L, static_cast<std::uint64_t>(-2)},
      {0.5L, 0},
      {-0.5L, 0},
      {1.5L, 2},
      {2.4999999L, 2},
      {-3.5L, static_cast<std::uint64_t>(-4)},
      {9223372036854775807.0L, 9223372036854775807u},
      {-9223372036854775808.0L, 0x8000000000000000u},
      // Above the signed range: reduced by 2^63, rounded, top bit set.
      {9223372036854775808.0L, 0x8000000000000000u},
      {9223372036854775807.5L, 0x8000000000000000u},  // 2^63 - 0.5, a tie: to the even 2^63
      {10000000000000000000.0L, 10000000000000000000u},
      {18446744073709551615.0L, 18446744073709551615u},
      // Beyond both readings, and not a number: the integer indefinite.
      {18446744073709551616.0L, 0x8000000000000000u},
      {-1e30L, 0x8000000000000000u},
      {std::numeric_limits<long double>::quiet_NaN(), 0x8000000000000000u},
  };
  for (const auto& row : table) {
    EXPECT_EQ(static_cast<std::uint64_t>(rt::round_to_int(row.value)), row.bits) << static_cast<double>(row.value);
  }
}

// The software format's rounding against the same value rounded as a long double, which holds
// every value of the format exactly where long double is the 80-bit format.
TEST_F(NumericTest, TheSoftwareFormatRoundsAsItsLongDoubleDoes) {
  if (!rt::long_double_is_extended) GTEST_SKIP() << "long double is not the 80-bit format here";
  constexpr std::uint64_t top = std::uint64_t{1} << 63;
  std::vector<rt::extended_float> values;
  const auto both_signs = [&](std::uint16_t exponent, std::uint64_t significand) {
    values.push_back(rt::extended_float::from_bits(exponent, significand));
    values.push_back(rt::extended_float::from_bits(exponent | rt::extended_float::sign_bit, significand));
  };
  // Zeros, denormals, infinities and NaNs.
  both_signs(0, 0);
  both_signs(0, 1);
  both_signs(0, top - 1);
  both_signs(0x7FFF, top);
  both_signs(0x7FFF, top | rt::extended_float::quiet_bit);
  both_signs(0x7FFF, top | 1);
  // Around every exponent that rounding reaches, and past 2^64: the value, the halves between
  // whole numbers (a tie, and one unit either side of it), an odd and an even whole part, and the
  // largest significand.
  for (int exponent = -3; exponent <= 66; ++exponent) {
    const auto biased = static_cast<std::uint16_t>(rt::extended_float::exponent_bias + exponent);
    const int shift = 63 - exponent;
    std::vector<std::uint64_t> significands{top, top | 1, ~std::uint64_t{0}, top | (top >> 1)};
    if (shift >= 1 && shift <= 63) {
      const std::uint64_t half = std::uint64_t{1} << (shift - 1);
      for (const std::uint64_t whole_part : {top, top | (std::uint64_t{1} << shift)}) {
        for (const std::uint64_t fraction : {half - 1, half, half + 1}) significands.push_back(whole_part | fraction);
      }
    }
    for (const std::uint64_t significand : significands) both_signs(biased, significand);
  }
  // Random values of every exponent from a quarter to 2^65.
  std::uint64_t state = 0x243F6A8885A308D3ull;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const auto exponent = static_cast<std::uint16_t>(rt::extended_float::exponent_bias - 2 + (state >> 58) % 68);
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    both_signs(exponent, state | top);
  }
  for (const rt::extended_float value : values) {
    EXPECT_EQ(rt::round_to_int(value), rt::round_to_int(static_cast<long double>(value)))
        << std::hex << value.sign_exponent() << ":" << value.significand();
  }
}

TEST_F(NumericTest, NarrowerRoundingsKeepTheSignedRange) {
  EXPECT_EQ(rt::round_to_int64(2.5L), 2);
  EXPECT_EQ(rt::round_to_int64(-3.5L), -4);
  EXPECT_EQ(rt::round_to_int64(9223372036854775808.0L), indefinite64);

  const struct {
    double value;
    std::int32_t result;
  } table[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-0.5, 0},
      {0.49999999999999994, 0},
      {2147483647.0, 2147483647},
      {2147483647.5, indefinite32},  // rounds to 2^31: out of range
      {-2147483648.5, -2147483648},  // a tie, to the even -2^31
      {-2147483649.0, indefinite32},
      {1e10, indefinite32},
      {std::numeric_limits<double>::quiet_NaN(), indefinite32},
  };
  for (const auto& row : table) EXPECT_EQ(rt::round_to_int32(row.value), row.result) << row.value;
  EXPECT_EQ(rt::round_to_int32(2.5f), 2);
  EXPECT_EQ(rt::round_to_int32(5.5f), 6);
  EXPECT_EQ(rt::round_to_int32(-7.5f), -8);
  EXPECT_EQ(rt::round_to_int32(3e9f), indefinite32);
}

TEST_F(NumericTest, CheckIndexPassesOffsetsBelowTheCountAndOtherwiseRaisesError9) {
  const struct {
    std::uint32_t offset;
    std::uint32_t count;
    bool in_range;
  } table[] = {
      {0, 10, true},   {9, 10, true},
      {10, 10, false}, {4294967295u, 10, false},  // an index one below the lower bound
      {0, 0, false},   {4294967294u, 4294967295u, true},
  };
  for (const auto& row : table) {
    rt::pending_error = 0;
    EXPECT_EQ(rt::check_index(row.offset, row.count), row.in_range ? row.offset : 0u) << row.offset;
    EXPECT_EQ(rt::pending_error.load(), row.in_range ? 0 : 9) << row.offset;
  }
  // With another error pending nothing is recorded and the first element is used.
  rt::pending_error = 5;
  EXPECT_EQ(rt::check_index(20, 10), 0u);
  EXPECT_EQ(rt::check_index(3, 10), 0u);
  EXPECT_EQ(rt::pending_error.load(), 5);
}

TEST_F(NumericTest, TheSequenceFromStartUpIsFixed) {
  const std::uint32_t seeds[] = {11837123, 8949370, 9722709, 4858052, 5065847};
  const float printed[] = {0.7055475f, 0.533424f, 0.5795186f, 0.2895625f, 0.301948f};
  for (int i = 0; i < 5; ++i) {
    const float value = rt::random_single();
    EXPECT_EQ(rt::random_seed(), seeds[i]);
    EXPECT_EQ(value, static_cast<float>(seeds[i] / 16777216.0));
    EXPECT_NEAR(value, printed[i], 5e-7f);
  }
}

TEST_F(NumericTest, RandomWithZeroRepeatsAndNegativeValuesReseed) {
  EXPECT_EQ(rt::random_single(0.0f, true), 0.01953125f);  // 327,680 / 2^24, no step
  EXPECT_EQ(rt::random_seed(), rt::initial_random_seed);
  const float first = rt::random_single(5.0f, true);  // a positive value just steps
  EXPECT_EQ(rt::random_single(0.0f, true), first);

  // -1 is 0xBF800000: the seed becomes 0x800000 + 0xBF before the step, on every call.
  const float restarted = rt::random_single(-1.0f, true);
  EXPECT_EQ(rt::random_seed(), (8388799u * 16598013u + 12820163u) & 0xFFFFFFu);
  rt::random_single();
  EXPECT_EQ(rt::random_single(-1.0f, true), restarted);

  // Not a number steps without reseeding.
  rt::set_random_seed(rt::initial_random_seed);
  EXPECT_EQ(rt::random_single(std::numeric_limits<float>::quiet_NaN(), true),
            static_cast<float>(11837123 / 16777216.0));
}

TEST_F(NumericTest, RandomDoesNothingWhileAnErrorIsPending) {
  rt::pending_error = 5;
  EXPECT_EQ(rt::random_single(), 0.0f);
  EXPECT_EQ(rt::random_single(-1.0f, true), 0.0f);
  rt::randomize_seed(42.0, rt::randomize_from_value);
  EXPECT_EQ(rt::random_seed(), rt::initial_random_seed);
}

TEST_F(NumericTest, ReseedingFromAValue) {
  // 42.0 is 0x4045000000000000: h = 0x40450000, (h >> 16) ^ h keeps 0x4045 in its low 16 bits.
  rt::set_random_seed(0x123456);
  rt::randomize_seed(42.0, rt::randomize_from_value);
  EXPECT_EQ(rt::random_seed(), 0x404556u);  // the low byte of the old seed stays

  // The restarting form ignores the current state: the same value gives the same sequence.
  rt::set_random_seed(0x123456);
  rt::randomize_seed(42.0, rt::randomize_restart);
  EXPECT_EQ(rt::random_seed(), 0x404500u);  // 327,680 has a low byte of 0
  const float a = rt::random_single();
  rt::random_single();
  rt::randomize_seed(42.0, rt::randomize_restart);
  EXPECT_EQ(rt::random_single(), a);

  // -1.5 is 0xBFF8000000000000: 0xBFF80000 ^ 0x0000BFF8 has 0xBFF8 in its low 16 bits.
  rt::set_random_seed(0);
  rt::randomize_seed(-1.5, rt::randomize_from_value);
  EXPECT_EQ(rt::random_seed(), 0xBFF800u);
}

std::string last_prompt;
bool answer_minus_one(const char* prompt, std::int16_t& value) {
  last_prompt = prompt;
  value = -1;
  return true;
}
bool answer_nothing(const char*, std::int16_t&) { return false; }

TEST_F(NumericTest, ThePromptingFormNeedsTheInputStatement) {
  rt::randomize_seed(0.0, 0);
  EXPECT_EQ(rt::pending_error.load(), 73);
  EXPECT_EQ(rt::random_seed(), rt::initial_random_seed);

  rt::pending_error = 0;
  rt::set_seed_input(answer_minus_one);
  rt::set_random_seed(0x000011);
  rt::randomize_seed(0.0, 2);
  EXPECT_EQ(last_prompt, "Random-number seed (-32768 to 32767)? ");
  EXPECT_EQ(rt::random_seed(), 0xFFFF11u);

  rt::set_seed_input(answer_nothing);
  rt::randomize_seed(0.0, 0);
  EXPECT_EQ(rt::random_seed(), 0xFFFF11u);
  EXPECT_EQ(rt::pending_error.load(), 0);
}

std::uint64_t fake_now = 0;
std::uint64_t fake_clock() { return fake_now; }

TEST_F(NumericTest, TimerStepsAt18Point2PerSecondAndWrapsAtMidnight) {
  rt::set_clock_source(fake_clock);
  rt::set_clock_base(5000, 0);
  const struct {
    std::uint64_t now;
    std::uint32_t time_of_day;
    float seconds;
  } table[] = {
      {5000, 0, 0.0f},
      {6000, 0, static_cast<float>(18 / 18.2L)},  // one second after midnight: 0.989011
      {5054, 0, static_cast<float>(1 / 18.2L)},   // 0.054 s is 0.98 ticks: one tick
      {5000, 86'399'000, static_cast<float>(1572462 / 18.2L)},
      {6500, 86'399'000, static_cast<float>(9 / 18.2L)},  // 0.5 s after midnight: 9.1 ticks
      {5000 + 86'400'000, 0, 0.0f},                       // a whole day later
  };
  for (const auto& row : table) {
    fake_now = row.now;
    rt::set_clock_base(5000, row.time_of_day);
    EXPECT_EQ(rt::timer_seconds(), row.seconds) << row.now << " " << row.time_of_day;
  }
  EXPECT_NEAR(static_cast<float>(18 / 18.2L), 0.989011f, 1e-6f);

  // The base reading and the clock are compared in 32 bits: the clock's low word may wrap.
  rt::set_clock_base(0xFFFFFF00u, 0);
  fake_now = 0x100000100u;  // 512 ms later
  EXPECT_EQ(rt::timer_seconds(), static_cast<float>(9 / 18.2L));
}

TEST_F(NumericTest, TimerValuesAreWholeTicksAndNeverGoBackWithinADay) {
  rt::set_clock_source(fake_clock);
  rt::set_clock_base(0, 0);
  float previous = -1.0f;
  for (std::uint64_t now = 0; now < 86'400'000; now += 6007) {
    fake_now = now;
    const float seconds = rt::timer_seconds();
    const long double ticks = std::nearbyint(static_cast<long double>(seconds) * 18.2L);
    ASSERT_EQ(static_cast<float>(ticks / 18.2L), seconds) << now;
    ASSERT_GE(seconds, previous) << now;
    ASSERT_LE(std::fabs(seconds - now / 1000.0), 0.03 + seconds * 1e-7) << now;
    previous = seconds;
  }
}

TEST_F(NumericTest, TimerWithAnAccuracy) {
  rt::set_clock_source(fake_clock);
  rt::set_clock_base(0, 3'600'000);
  fake_now = 1234;
  EXPECT_EQ(rt::timer_seconds(0.5), 3601.0);
  EXPECT_EQ(rt::timer_seconds(0.001), 3601.234);
  EXPECT_EQ(rt::timer_seconds(10.0), 3600.0);
  EXPECT_EQ(rt::pending_error.load(), 0);

  for (double accuracy : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    rt::pending_error = 0;
    EXPECT_EQ(rt::timer_seconds(accuracy), 0.0);
    EXPECT_EQ(rt::pending_error.load(), 5);
  }
  // While an error is pending both forms give 0.
  EXPECT_EQ(rt::timer_seconds(), 0.0f);
  EXPECT_EQ(rt::timer_seconds(1.0), 0.0);
}

}  // namespace
