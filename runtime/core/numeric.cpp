#include "runtime/core/numeric.h"

#include <atomic>
#include <cmath>

#include "runtime/base/errors.h"
#include "runtime/base/idle_poll.h"
#include "runtime/base/shared_words.h"
#include "runtime/base/wakeups.h"
#include "runtime/core/clock.h"
#include "runtime/core/journal.h"

namespace rt {

namespace {

constexpr long double two_to_63 = 9223372036854775808.0L;
constexpr long double two_to_64 = 18446744073709551616.0L;
constexpr std::int64_t integer_indefinite_64 = INT64_MIN;
constexpr std::int32_t integer_indefinite_32 = INT32_MIN;

// Program thread only.
std::uint32_t seed = initial_random_seed;
seed_input installed_seed_input = nullptr;

constexpr std::uint32_t random_multiplier = 0xFD43FD;  // 16,598,013
constexpr std::uint32_t random_increment = 0xC39EC3;   // 12,820,163
constexpr std::uint32_t random_mask = 0xFFFFFF;

float seed_as_single() { return static_cast<float>(static_cast<double>(seed & random_mask) / 16777216.0); }

// The 16 bits of a double that reseeding uses: the upper word of its bit pattern folded onto
// itself.
std::uint32_t seed_bits(double value) {
  const std::uint32_t high = static_cast<std::uint32_t>(bit_cast<std::uint64_t>(value) >> 32);
  return ((high >> 16) ^ high) & 0xFFFF;
}

}  // namespace

std::int64_t round_to_int(long double value) {
  if (value > 9223372036854775807.0L) {
    if (!(value < two_to_64 - 0.5L)) return integer_indefinite_64;
    const std::int64_t low = std::llrint(value - two_to_63);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) | (std::uint64_t{1} << 63));
  }
  return round_to_int64(value);
}

std::int64_t round_to_int(extended_float value) {
  const std::uint16_t sign_exponent = value.sign_exponent();
  const bool negative = (sign_exponent & extended_float::sign_bit) != 0;
  const int exponent = (sign_exponent & extended_float::exponent_mask) - extended_float::exponent_bias;
  const std::uint64_t significand = value.significand();
  // Infinities and NaNs have the largest exponent; every value of 2^64 or more overflows both
  // readings, and so does a negative one below -2^63.
  if (exponent >= 64) return integer_indefinite_64;
  // The magnitude rounded to a whole number, halves to even: it fits 64 bits, since a value below
  // 2^64 has a unit in the last place of at least 1 from 2^63 on.
  std::uint64_t whole = 0;
  if (exponent >= 63) {
    whole = significand;
  } else if (exponent >= 0) {
    const int shift = 63 - exponent;
    const std::uint64_t fraction = significand & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    whole = significand >> shift;
    if (fraction > half || (fraction == half && (whole & 1) != 0)) ++whole;
  } else if (exponent == -1) {
    whole = significand > extended_float::integer_bit ? 1 : 0;  // above one half
  }
  if (!negative) return static_cast<std::int64_t>(whole);  // read as unsigned from 2^63 on
  if (whole > (std::uint64_t{1} << 63)) return integer_indefinite_64;
  return static_cast<std::int64_t>(std::uint64_t{0} - whole);
}

std::int64_t round_to_int64(long double value) {
  // -2^63 - 0.5 is not representable, so every value at or above -2^63 rounds into range.
  if (!(value >= -two_to_63 && value < two_to_63 - 0.5L)) return integer_indefinite_64;
  return std::llrint(value);
}

std::int32_t round_to_int32(float value) { return round_to_int32(static_cast<double>(value)); }

std::int32_t round_to_int32(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return integer_indefinite_32;
  return static_cast<std::int32_t>(rounded);
}

std::uint32_t check_index(std::uint32_t offset, std::uint32_t count) {
  if (error_pending()) return 0;
  if (offset < count) return offset;
  record_error(error_code::subscript_out_of_range);
  return 0;
}

float random_single(float value, bool given) {
  if (error_pending()) return 0.0f;
  if (!given) value = 1.0f;
  if (value == 0.0f) return seed_as_single();
  if (value < 0.0f) {
    const std::uint32_t bits = bit_cast<std::uint32_t>(value);
    seed = (bits & random_mask) + (bits >> 24);
  }
  seed = (seed * random_multiplier + random_increment) & random_mask;
  return seed_as_single();
}

void randomize_seed(double value, int kind) {
  if (error_pending()) return;
  std::uint32_t bits;
  if (kind == randomize_from_value) {
    bits = seed_bits(value);
  } else if (kind == randomize_restart) {
    seed = (initial_random_seed & 0xFF) | (seed_bits(value) << 8);
    return;
  } else {
    if (installed_seed_input == nullptr) {
      record_error(error_code::feature_unavailable);
      return;
    }
    std::int16_t typed = 0;
    if (!installed_seed_input(seed_prompt, typed)) return;
    bits = static_cast<std::uint16_t>(typed);
  }
  seed = (bits << 8) | (seed & 0xFF);
}

void set_seed_input(seed_input input) { installed_seed_input = input; }

std::uint32_t random_seed() { return seed; }

void set_random_seed(std::uint32_t new_seed) { seed = new_seed; }

namespace {

constexpr std::uint32_t ms_per_day = 86'400'000;
constexpr long double timer_ticks_per_second = 18.2;

// The seconds since midnight at ms_clock reading `reading`.
long double seconds_since_midnight(std::uint64_t reading) {
  const std::uint32_t elapsed = static_cast<std::uint32_t>(reading) - clock_base();
  const std::uint32_t t = (elapsed + ms_since_midnight()) % ms_per_day;
  return static_cast<long double>(t) / 1000.0L;
}

// The timer's value at a reading counts whole steps of 1 / steps_per_second second.
std::int64_t timer_step_at(std::uint64_t reading, long double steps_per_second) {
  return round_to_int(seconds_since_midnight(reading) * steps_per_second);
}

// How far ahead the search for the timer's next step looks; a longer step is slept in parts.
constexpr std::uint64_t step_search_ms = 100;

// A program thread's pacing of one timer form: when it last answered, and with which step.
struct timer_pacing {
  idle_poll poll;
  bool answered = false;
  std::int64_t last_step = 0;
};

// The timer's step now. Calls that keep finding the step they gave last, back to back, are a loop
// that does nothing but wait for the timer: such a call first sleeps until the reading at which
// the step changes (or a wake), so the loop still sees the new step at the same millisecond as
// one that never sleeps. A call that finds a new step starts the count again, so a program that
// reads the timer just after a change (the start of its next frame) gets its value at once.
std::int64_t paced_timer_step(long double steps_per_second, timer_pacing& pacing) {
  if (journal_replaying()) {
    // The recorded reading, given when its time has come: the pacing is the recording's.
    return timer_step_at(journal_clock_reading(0), steps_per_second);
  }
  const std::uint64_t seen_wakes = program_wakes();
  std::uint64_t reading = ms_clock();
  std::int64_t step = timer_step_at(reading, steps_per_second);
  if (pacing.answered && step == pacing.last_step &&
      pacing.poll.step_for_empty(std::chrono::steady_clock::now()) > microseconds{0}) {
    sleep_until_clock_reads(next_timer_change(reading, steps_per_second, step_search_ms), seen_wakes);
    reading = ms_clock();
    step = timer_step_at(reading, steps_per_second);
  }
  if (!pacing.answered || step != pacing.last_step) pacing.poll.found();
  pacing.poll.answered_empty(std::chrono::steady_clock::now());
  pacing.answered = true;
  pacing.last_step = step;
  journal_clock_reading(reading);
  return step;
}

}  // namespace

std::uint64_t next_timer_change(std::uint64_t reading, long double steps_per_second, std::uint64_t limit_ms) {
  const std::int64_t step = timer_step_at(reading, steps_per_second);
  for (std::uint64_t ahead = 1; ahead <= limit_ms; ++ahead) {
    if (timer_step_at(reading + ahead, steps_per_second) != step) return reading + ahead;
  }
  return reading + limit_ms;
}

float timer_seconds() {
  if (error_pending()) return 0.0f;
  thread_local timer_pacing pacing;
  const std::int64_t step = paced_timer_step(timer_ticks_per_second, pacing);
  return static_cast<float>(static_cast<long double>(step) / timer_ticks_per_second);
}

double timer_seconds(double accuracy) {
  if (error_pending()) return 0.0;
  if (!(accuracy > 0.0)) {
    record_error(error_code::illegal_function_call);
    return 0.0;
  }
  thread_local timer_pacing pacing;
  const long double steps_per_second = 1.0L / accuracy;
  const std::int64_t step = paced_timer_step(steps_per_second, pacing);
  return static_cast<double>(static_cast<long double>(step) / steps_per_second);
}

}  // namespace rt
