#include "runtime/core/extended_float.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace rt {

namespace {

constexpr std::uint16_t sign_bit = extended_float::sign_bit;
constexpr std::uint16_t exponent_mask = extended_float::exponent_mask;
constexpr int bias = extended_float::exponent_bias;
constexpr std::uint64_t integer_bit = extended_float::integer_bit;
constexpr std::uint64_t half_unit = std::uint64_t{1} << 63;  // the bits below the last place: exactly half of it

// A finite number other than zero as sign, exponent and a significand whose integer bit is set:
// significand * 2^(exponent - bias - 63). A denormal's exponent is 0 or below here.
struct unpacked {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

bool is_negative(extended_float value) { return (value.sign_exponent() & sign_bit) != 0; }
int exponent_field(extended_float value) { return value.sign_exponent() & exponent_mask; }
bool is_infinite(extended_float value) { return exponent_field(value) == exponent_mask && !value.is_nan(); }

// Whether both are normal numbers (neither zero, denormal, infinite nor NaN): the common case,
// tested once before the others.
bool both_normal(extended_float left, extended_float right) {
  return static_cast<unsigned>(exponent_field(left) - 1) < exponent_mask - 1 &&
         static_cast<unsigned>(exponent_field(right) - 1) < exponent_mask - 1;
}

unpacked unpack(extended_float value) {
  const int field = exponent_field(value);
  if (field != 0) return {is_negative(value), field, value.significand()};
  const int lead = std::countl_zero(value.significand());
  return {is_negative(value), 1 - lead, value.significand() << lead};
}

extended_float signed_zero(bool negative) { return extended_float::from_bits(negative ? sign_bit : 0, 0); }
extended_float infinity(bool negative) {
  return extended_float::from_bits(static_cast<std::uint16_t>((negative ? sign_bit : 0) | exponent_mask), integer_bit);
}
// The indefinite: what an invalid operation (0 / 0, 0 * inf, inf - inf) gives.
extended_float indefinite() {
  return extended_float::from_bits(sign_bit | exponent_mask, integer_bit | extended_float::quiet_bit);
}

extended_float quieted(extended_float nan) {
  return extended_float::from_bits(nan.sign_exponent(), nan.significand() | extended_float::quiet_bit);
}

// The NaN an operation with a NaN operand gives: of two NaNs the one with the larger significand
// (a quiet one is always larger than a signalling one), made quiet; of two with the same
// significand the positive one.
extended_float nan_result(extended_float left, extended_float right) {
  if (!left.is_nan()) return quieted(right);
  if (!right.is_nan()) return quieted(left);
  if (left.significand() != right.significand()) {
    return quieted(right.significand() > left.significand() ? right : left);
  }
  return quieted(is_negative(left) ? right : left);
}

// Rounds significand * 2^(exponent - bias - 63), plus the fraction of its last place that `rest`
// holds (its top bit is half a place, the others say whether anything lies below), to the format:
// halves to even, denormalised below the smallest exponent, an infinity above the largest.
extended_float round_and_pack(bool negative, int exponent, std::uint64_t significand, std::uint64_t rest) {
  if (exponent <= 0) {
    const int shift = 1 - exponent;
    if (shift < 64) {
      rest = (significand << (64 - shift)) | (rest >> shift) | ((rest << (64 - shift)) != 0 ? 1 : 0);
      significand >>= shift;
    } else if (shift == 64) {
      rest = significand | (rest != 0 ? 1 : 0);
      significand = 0;
    } else {
      rest = 1;  // below half of the smallest denormal
      significand = 0;
    }
    exponent = 0;
  }
  if (rest > half_unit || (rest == half_unit && (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) {  // carried out of the top: the next power of two
      significand = integer_bit;
      ++exponent;
    } else if (exponent == 0 && (significand & integer_bit) != 0) {  // a denormal rounded up to normal
      exponent = 1;
    }
  }
  if (exponent >= exponent_mask) return infinity(negative);
  return extended_float::from_bits(static_cast<std::uint16_t>((negative ? sign_bit : 0) | exponent), significand);
}

// The 128-bit product of two 64-bit numbers: its high word, and the low one in `low`. In 32-bit
// halves, as targets without a 64-by-64-bit multiplication (WebAssembly) do it in any case.
std::uint64_t multiply_wide(std::uint64_t left, std::uint64_t right, std::uint64_t& low) {
  constexpr std::uint64_t half_mask = 0xFFFFFFFF;
  const std::uint64_t low_low = (left & half_mask) * (right & half_mask);
  const std::uint64_t low_high = (left & half_mask) * (right >> 32);
  const std::uint64_t high_low = (left >> 32) * (right & half_mask);
  const std::uint64_t high_high = (left >> 32) * (right >> 32);
  const std::uint64_t middle = (low_low >> 32) + (low_high & half_mask) + (high_low & half_mask);
  low = (middle << 32) | (low_low & half_mask);
  return high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32);
}

// (high * 2^64 + low) / divisor for a divisor with its top bit set and high below it: the quotient
// (it fits in 64 bits) and the remainder, in 64-bit steps of 32 quotient bits each (long division
// in base 2^32), which every target has in hardware.
std::uint64_t divide_wide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor, std::uint64_t& remainder) {
  constexpr std::uint64_t base = std::uint64_t{1} << 32;
  const std::uint64_t divisor_high = divisor >> 32;
  const std::uint64_t divisor_low = divisor & (base - 1);
  const std::uint64_t low_high = low >> 32;
  const std::uint64_t low_low = low & (base - 1);

  // Each estimate from the divisor's top half is at most 2 too large.
  std::uint64_t quotient_high = high / divisor_high;
  std::uint64_t estimate_rest = high - quotient_high * divisor_high;
  while (quotient_high >= base || quotient_high * divisor_low > ((estimate_rest << 32) | low_high)) {
    --quotient_high;
    estimate_rest += divisor_high;
    if (estimate_rest >= base) break;
  }
  const std::uint64_t middle = (high << 32) + low_high - quotient_high * divisor;

  std::uint64_t quotient_low = middle / divisor_high;
  estimate_rest = middle - quotient_low * divisor_high;
  while (quotient_low >= base || quotient_low * divisor_low > ((estimate_rest << 32) | low_low)) {
    --quotient_low;
    estimate_rest += divisor_high;
    if (estimate_rest >= base) break;
  }
  remainder = (middle << 32) + low_low - quotient_low * divisor;
  return (quotient_high << 32) | quotient_low;
}

// numerator * 2^64 / divisor, for a divisor with its top bit set and a numerator below it.
std::uint64_t divide_by_normalised(std::uint64_t numerator, std::uint64_t divisor, std::uint64_t& remainder) {
  return divide_wide(numerator, 0, divisor, remainder);
}

// left + right, or left - right when `subtract`.
extended_float add(extended_float left, extended_float right, bool subtract) {
  const bool right_negative = is_negative(right) != subtract;
  if (!both_normal(left, right)) [[unlikely]] {
    if (left.is_nan() || right.is_nan()) return nan_result(left, right);
    if (is_infinite(left)) {
      if (is_infinite(right) && is_negative(left) != right_negative) return indefinite();
      return left;
    }
    if (is_infinite(right)) return infinity(right_negative);
    if (right.is_zero()) {
      // -0 + -0 is -0; +0 + -0 is +0 when rounding to nearest.
      if (left.is_zero()) return signed_zero(is_negative(left) && right_negative);
      return left;
    }
    if (left.is_zero()) {
      return extended_float::from_bits(right.sign_exponent() ^ (subtract ? sign_bit : 0), right.significand());
    }
  }

  unpacked a = unpack(left);
  unpacked b = unpack(right);
  b.negative = right_negative;
  if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) std::swap(a, b);

  // The smaller significand moved to the larger one's exponent: `high` lines up with the larger
  // significand, `low` holds the 64 bits below it; what falls off the bottom of `low` leaves its
  // bit 0 set, which is all the rounding needs to know of it.
  const int distance = a.exponent - b.exponent;
  std::uint64_t high;
  std::uint64_t low;
  if (distance == 0) {
    high = b.significand;
    low = 0;
  } else if (distance < 64) {
    high = b.significand >> distance;
    low = b.significand << (64 - distance);
  } else if (distance < 128) {
    const int below = distance - 64;
    high = 0;
    low = (b.significand >> below) | ((b.significand & ((std::uint64_t{1} << below) - 1)) != 0 ? 1 : 0);
  } else {
    high = 0;
    low = 1;
  }

  if (a.negative == b.negative) {
    std::uint64_t sum = a.significand + high;
    int exponent = a.exponent;
    if (sum < high) {  // carried out: one place to the right
      low = (low >> 1) | (low & 1) | (sum << 63);
      sum = (sum >> 1) | integer_bit;
      ++exponent;
    }
    return round_and_pack(a.negative, exponent, sum, low);
  }
  // The difference is 0 or more, as the larger magnitude comes first.
  const std::uint64_t difference_low = std::uint64_t{0} - low;
  std::uint64_t difference = a.significand - high - (low != 0 ? 1 : 0);
  if (difference == 0 && difference_low == 0) return signed_zero(false);  // exact cancellation is +0
  if (difference == 0) {  // cancelled down to the low word (only when nothing fell off)
    const int shift = std::countl_zero(difference_low);
    return round_and_pack(a.negative, a.exponent - 64 - shift, difference_low << shift, 0);
  }
  const int shift = std::countl_zero(difference);
  if (shift == 0) return round_and_pack(a.negative, a.exponent, difference, difference_low);
  difference = (difference << shift) | (difference_low >> (64 - shift));
  return round_and_pack(a.negative, a.exponent - shift, difference, difference_low << shift);
}

}  // namespace

extended_float operator+(extended_float left, extended_float right) { return add(left, right, false); }
extended_float operator-(extended_float left, extended_float right) { return add(left, right, true); }

extended_float operator*(extended_float left, extended_float right) {
  const bool negative = is_negative(left) != is_negative(right);
  if (!both_normal(left, right)) [[unlikely]] {
    if (left.is_nan() || right.is_nan()) return nan_result(left, right);
    if (is_infinite(left) || is_infinite(right)) {
      if (left.is_zero() || right.is_zero()) return indefinite();
      return infinity(negative);
    }
    if (left.is_zero() || right.is_zero()) return signed_zero(negative);
  }

  const unpacked a = unpack(left);
  const unpacked b = unpack(right);
  std::uint64_t low;
  std::uint64_t high = multiply_wide(a.significand, b.significand, low);  // 2^62 or more
  int exponent = a.exponent + b.exponent - bias + 1;
  if ((high & integer_bit) == 0) {
    high = (high << 1) | (low >> 63);
    low <<= 1;
    --exponent;
  }
  return round_and_pack(negative, exponent, high, low);
}

extended_float operator/(extended_float left, extended_float right) {
  const bool negative = is_negative(left) != is_negative(right);
  if (!both_normal(left, right)) [[unlikely]] {
    if (left.is_nan() || right.is_nan()) return nan_result(left, right);
    if (is_infinite(left)) return is_infinite(right) ? indefinite() : infinity(negative);
    if (is_infinite(right)) return signed_zero(negative);
    if (right.is_zero()) return left.is_zero() ? indefinite() : infinity(negative);
    if (left.is_zero()) return signed_zero(negative);
  }

  const unpacked a = unpack(left);
  const unpacked b = unpack(right);
  // The quotient of the significands to 65 bits or more, and its remainder.
  const bool quotient_above_one = a.significand >= b.significand;
  std::uint64_t remainder;
  const std::uint64_t quotient = divide_by_normalised(
      quotient_above_one ? a.significand - b.significand : a.significand, b.significand, remainder);
  std::uint64_t significand;
  std::uint64_t rest;
  int exponent = a.exponent - b.exponent + bias;
  if (quotient_above_one) {  // 1 and the 64 bits of `quotient`: the last of them is half a place
    significand = integer_bit | (quotient >> 1);
    rest = (quotient << 63) | (remainder != 0 ? 1 : 0);
  } else {  // 64 bits (the first is 1); one bit more from the remainder
    significand = quotient;
    const bool half = remainder >= b.significand - remainder;  // twice the remainder reaches the divisor
    if (half) remainder -= b.significand - remainder;
    rest = (half ? half_unit : 0) | (remainder != 0 ? 1 : 0);
    --exponent;
  }
  return round_and_pack(negative, exponent, significand, rest);
}

namespace {

// The bits of the binary format with `fraction_bits` bits of fraction and `exponent_bits` bits of
// exponent (bias `target_bias`; the sign above them) nearest to `value`, halves to even. A NaN keeps
// the top of its fraction and is made quiet.
std::uint64_t to_binary(extended_float value, int fraction_bits, int exponent_bits, int target_bias) {
  const std::uint64_t sign = is_negative(value) ? std::uint64_t{1} << (fraction_bits + exponent_bits) : 0;
  const std::uint64_t all_ones = (std::uint64_t{1} << exponent_bits) - 1;
  const std::uint64_t infinity_bits = all_ones << fraction_bits;
  const int field = exponent_field(value);
  if (field == exponent_mask) {
    if (!value.is_nan()) return sign | infinity_bits;
    const std::uint64_t fraction =
        (value.significand() >> (63 - fraction_bits)) & ((std::uint64_t{1} << fraction_bits) - 1);
    return sign | infinity_bits | (std::uint64_t{1} << (fraction_bits - 1)) | fraction;
  }
  if (value.is_zero()) return sign;

  const unpacked v = unpack(value);
  const int exponent = v.exponent - bias + target_bias;
  if (exponent >= static_cast<int>(all_ones)) return sign | infinity_bits;
  int shift = 63 - fraction_bits;
  if (exponent <= 0) shift += 1 - exponent;  // a denormal of the target
  if (shift > 64) return sign;               // below half of the smallest denormal
  std::uint64_t kept = shift == 64 ? 0 : v.significand >> shift;
  const std::uint64_t rest = shift == 64 ? v.significand : v.significand & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  // A normal number's integer bit adds one to its exponent field, and a carry out of the fraction
  // moves on to the next exponent (or to infinity) by itself.
  std::uint64_t bits = exponent >= 1 ? (static_cast<std::uint64_t>(exponent - 1) << fraction_bits) + kept : kept;
  if (bits > infinity_bits) bits = infinity_bits;
  return sign | bits;
}

}  // namespace

extended_float::operator float() const {
  const auto bits = static_cast<std::uint32_t>(to_binary(*this, 23, 8, 127));
  float result;
  std::memcpy(&result, &bits, sizeof result);
  return result;
}

extended_float::operator double() const {
  const std::uint64_t bits = to_binary(*this, 52, 11, 1023);
  double result;
  std::memcpy(&result, &bits, sizeof result);
  return result;
}

extended_float::operator long double() const {
  if constexpr (long_double_is_extended) {
    long double result = 0;
    std::memcpy(&result, &significand_, sizeof significand_);
    std::memcpy(reinterpret_cast<unsigned char*>(&result) + sizeof significand_, &sign_exponent_,
                sizeof sign_exponent_);
    return result;
  } else {
    const bool negative = is_negative(*this);
    if (is_nan()) return std::copysign(std::numeric_limits<long double>::quiet_NaN(), negative ? -1.0L : 1.0L);
    if (is_infinite(*this))
      return negative ? -std::numeric_limits<long double>::infinity() : std::numeric_limits<long double>::infinity();
    if (is_zero()) return negative ? -0.0L : 0.0L;
    const unpacked v = unpack(*this);
    const long double magnitude = std::ldexp(static_cast<long double>(v.significand), v.exponent - bias - 63);
    return negative ? -magnitude : magnitude;
  }
}

std::int64_t extended_float::to_int64() const {
  constexpr std::int64_t indefinite_integer = std::numeric_limits<std::int64_t>::min();
  if (is_nan() || is_infinite(*this)) return indefinite_integer;
  if (is_zero()) return 0;
  const unpacked v = unpack(*this);
  const int power = v.exponent - bias;  // of the integer bit
  if (power < 0) return 0;
  if (power >= 63) return indefinite_integer;  // -2^63 itself is the same bits
  const std::uint64_t magnitude = v.significand >> (63 - power);
  return v.negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
}

extended_float floor(extended_float value) {
  if (value.is_nan()) return quieted(value);
  if (is_infinite(value) || value.is_zero()) return value;
  const unpacked v = unpack(value);
  const int power = v.exponent - bias;
  if (power >= 63) return value;  // no fraction bits
  if (power < 0) return v.negative ? extended_float(-1) : signed_zero(false);
  const std::uint64_t fraction_mask = (std::uint64_t{1} << (63 - power)) - 1;
  if ((v.significand & fraction_mask) == 0) return value;
  std::uint64_t significand = v.significand & ~fraction_mask;
  int exponent = v.exponent;
  if (v.negative) {
    significand += fraction_mask + 1;
    if (significand == 0) {  // -(2^k - fraction) rounds down to -2^k
      significand = integer_bit;
      ++exponent;
    }
  }
  return extended_float::from_bits(static_cast<std::uint16_t>((v.negative ? sign_bit : 0) | exponent), significand);
}

}  // namespace rt
