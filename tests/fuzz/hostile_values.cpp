/*
 * Generates the pseudo-random operands of the fuzzer, weighted toward boundary values. A 64-bit
 * generator feeds a ranged draw, and the typed draws build on that, mixing ordinary ranges with
 * tables of edge cases. All of them advance the same state, so adding or removing one draw changes
 * every value that follows it.
 */
#include "fuzz/hostile_values.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace fuzz {

namespace {

// clang-format off
constexpr std::int32_t edge_ints[] = {
    0, 1, -1, 2, 255, 256, -256, 32767, -32768, 65535, 65536, 100000, -100000,
    std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
    std::numeric_limits<std::int32_t>::max() - 1, std::numeric_limits<std::int32_t>::min() + 1,
};
// clang-format on

// clang-format off
constexpr double edge_doubles[] = {
    0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 1e-38, -1e-45, 32767.5, -32768.5, 65536.0,
    2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0, 3e9, -3e9, 4294967296.0,
    9.3e18, -9.3e18, 1e38, -1e38, 3.4e38, -3.4e38, 1e300, -1e300,
    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
};
// clang-format on

constexpr int modes[] = {0, 1, 2, 7, 8, 9, 10, 11, 12, 13};
// The smallest int is written as a subtraction because 2147483648 does not fit an int before the
// minus sign is applied.
constexpr int odd_modes[] = {-1, 3, 4, 5, 6, 14, 32, 33, 256, -2147483647 - 1, 2147483647};

// Each slot is equally likely, so listing a value twice doubles its share.
template <class Table>
auto pick(hostile_values& values, const Table& table) {
  return table[values.between(0, static_cast<std::int64_t>(std::size(table)) - 1)];
}

}  // namespace

// This is the SplitMix64 step: the state advances by a fixed odd constant, and the shifts and
// multiplications scramble a copy of it.
std::uint64_t hostile_values::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Both bounds are included, and low must not exceed high. Unsigned arithmetic avoids signed
// overflow on wide ranges. For -50 to 700 the span is 751, so the remainder 0 to 750 lands back in
// the range.
std::int64_t hostile_values::between(std::int64_t low, std::int64_t high) {
  const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) + 1;
  // The span of the full range wraps to 0, which would make the remainder below a division by
  // zero.
  if (span == 0) return static_cast<std::int64_t>(next());  // the whole 64-bit range
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + next() % span);
}

bool hostile_values::chance(int percent) { return between(0, 99) < percent; }

// A quarter edge values, a quarter raw 32-bit patterns, and half small numbers from -50 to 700.
std::int32_t hostile_values::any_int() {
  switch (between(0, 3)) {
    case 0: return pick(*this, edge_ints);
    case 1: return static_cast<std::int32_t>(next());
    default: return static_cast<std::int32_t>(between(-50, 700));
  }
}

std::int32_t hostile_values::mostly(std::int32_t low, std::int32_t high) {
  return chance(80) ? static_cast<std::int32_t>(between(low, high)) : any_int();
}

double hostile_values::any_double() {
  switch (between(0, 4)) {
    case 0: return pick(*this, edge_doubles);
    case 1: return static_cast<double>(static_cast<std::int32_t>(next()));
    // Scaling by powers of two covers many magnitudes: 1000 * 2^140 is about 1.4e45, beyond the
    // largest float.
    case 2: return std::ldexp(static_cast<double>(between(-1000, 1000)), static_cast<int>(between(-20, 140)));
    default: return static_cast<double>(between(-100, 740)) + static_cast<double>(between(0, 3)) * 0.25;
  }
}

double hostile_values::any_angle() {
  constexpr double two_pi = 6.283185307179586;
  if (chance(75)) {
    // Steps of a thousandth of a turn, both ends included: 250 gives a quarter turn.
    const double angle = static_cast<double>(between(0, 1000)) / 1000.0 * two_pi;
    return chance(25) ? -angle : angle;
  }
  return any_double();
}

std::uint32_t hostile_values::any_color() {
  switch (between(0, 3)) {
    case 0: return static_cast<std::uint32_t>(between(0, 15));
    case 1: return static_cast<std::uint32_t>(between(0, 255));
    case 2: return static_cast<std::uint32_t>(next());
    // Negative edge values wrap, so -1 becomes 0xFFFFFFFF.
    default: return static_cast<std::uint32_t>(pick(*this, edge_ints));
  }
}

int hostile_values::any_mode() { return chance(85) ? pick(*this, modes) : pick(*this, odd_modes); }

std::string hostile_values::any_bytes(int max_length, bool no_bell) {
  const int length = static_cast<int>(between(0, max_length));
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    int byte;
    switch (between(0, 5)) {
      case 0: byte = static_cast<int>(between(0, 31)); break;  // control characters
      case 1: byte = static_cast<int>(between(128, 255)); break;
      default: byte = static_cast<int>(between(32, 126)); break;
    }
    // Replacing the bell instead of skipping it keeps the drawn length.
    if (no_bell && byte == 7) byte = '*';
    bytes.push_back(static_cast<char>(byte));
  }
  return bytes;
}

}  // namespace fuzz
