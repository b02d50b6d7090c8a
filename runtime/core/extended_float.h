// Extended precision in software: the 80-bit extended format (sign, 15-bit exponent, 64-bit
// significand with its integer bit) and its arithmetic, rounded to nearest with ties to even as
// the program thread's floating-point unit rounds it (precision control at 64 bits).
//
// The program's expressions are computed in this format. Where the compiler's long double is the
// 80-bit format itself, the program uses long double; elsewhere (long double as a 128-bit or a
// 64-bit type) it uses extended_float, which gives the same bits for every operation the program
// performs: +, -, *, / and +=, the comparisons, floor, and the conversions from and to float,
// double, long double and integers.
//
//   - Results are rounded once, to 64 significant bits, halves to even; tiny results are
//     denormalised and rounded at their own precision (gradual underflow), results too large
//     become infinities.
//   - x + (-x) is +0, the sign of a product or quotient is the exclusive or of the signs, x / 0 is
//     an infinity, 0 / 0, 0 * inf and inf - inf give the indefinite NaN (negative, quiet).
//   - A NaN operand gives that NaN made quiet; of two NaNs the one with the larger significand.
//   - Conversions from float, double and integers of up to 64 bits are exact; conversions to float
//     and double round to nearest even (denormals included); a conversion to a signed integer cuts
//     towards zero and gives the integer indefinite (the lowest value) when the value does not fit.
//
// The bit patterns that the arithmetic never makes (unnormals, pseudo-NaNs, pseudo-infinities,
// pseudo-denormals) are not given a meaning.
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace rt {

// Whether the compiler's long double is the 80-bit extended format. The program computes in long
// double then; a build may ask for the software format anyway (SKELL_SOFTWARE_EXTENDED=1), so that
// a native build can be compared with the one of a target without the format.
inline constexpr bool long_double_is_extended =
    std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384;
#if defined(SKELL_SOFTWARE_EXTENDED) && SKELL_SOFTWARE_EXTENDED
inline constexpr bool program_uses_long_double = false;
#else
inline constexpr bool program_uses_long_double = long_double_is_extended;
#endif

class extended_float;

// What mixes with an extended_float in an expression: anything that converts to it (the
// arithmetic types, and classes that convert to one of them) but extended_float itself.
template <class T>
concept extended_operand =
    !std::same_as<std::remove_cvref_t<T>, extended_float> && std::is_constructible_v<extended_float, const T&>;

class extended_float {
 public:
  static constexpr std::uint16_t sign_bit = 0x8000;
  static constexpr std::uint16_t exponent_mask = 0x7FFF;
  static constexpr int exponent_bias = 16383;
  static constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 62;

  // +0.
  constexpr extended_float() = default;

  // Integers of up to 64 bits are exact: the significand holds 64 bits.
  template <std::integral T>
  requires(sizeof(T) <= 8) constexpr extended_float(T value) {
    if (value == 0) return;
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if constexpr (std::is_signed_v<T>) {
      if (value < 0) {
        magnitude = std::uint64_t{0} - magnitude;  // -2^63 keeps its magnitude 2^63
        sign_exponent_ = sign_bit;
      }
    }
    const int lead = std::countl_zero(magnitude);
    significand_ = magnitude << lead;
    sign_exponent_ |= static_cast<std::uint16_t>(exponent_bias + 63 - lead);
  }

  // float and double are exact (their denormals become normal numbers here); a signalling NaN
  // becomes quiet, as loading one does.
  extended_float(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    set_from_binary(bits >> 31, static_cast<int>((bits >> 23) & 0xFF), std::uint64_t{bits & 0x7FFFFF} << 40, 127, 0xFF);
  }
  extended_float(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    set_from_binary(static_cast<std::uint32_t>(bits >> 63), static_cast<int>((bits >> 52) & 0x7FF),
                    (bits & 0xFFFFFFFFFFFFFull) << 11, 1023, 0x7FF);
  }

  // The value with this sign-and-exponent word and significand, as the format stores them.
  static constexpr extended_float from_bits(std::uint16_t sign_exponent, std::uint64_t significand) {
    extended_float result;
    result.sign_exponent_ = sign_exponent;
    result.significand_ = significand;
    return result;
  }
  constexpr std::uint16_t sign_exponent() const { return sign_exponent_; }
  constexpr std::uint64_t significand() const { return significand_; }

  // Rounded to nearest even, to the precision and range of the target.
  operator float() const;
  operator double() const;
  // Exact where long double holds every value of the format (the 80-bit and the 128-bit formats);
  // explicit, so that no expression drops into long double arithmetic unseen.
  explicit operator long double() const;
  // Cut towards zero; a value that does not fit (or NaN) gives the lowest value of T.
  template <std::signed_integral T>
  operator T() const {
    const std::int64_t whole = to_int64();
    if constexpr (sizeof(T) < 8) {
      if (whole < std::numeric_limits<T>::min() || whole > std::numeric_limits<T>::max()) {
        return std::numeric_limits<T>::min();
      }
    }
    return static_cast<T>(whole);
  }
  // The unsigned conversions are not given (they would pass through float without this).
  template <std::unsigned_integral T>
  requires(!std::same_as<T, bool>) operator T() const = delete;
  explicit operator bool() const { return !is_zero(); }

  friend extended_float operator+(extended_float left, extended_float right);
  friend extended_float operator-(extended_float left, extended_float right);
  friend extended_float operator*(extended_float left, extended_float right);
  friend extended_float operator/(extended_float left, extended_float right);
  extended_float& operator+=(extended_float right) { return *this = *this + right; }

  template <extended_operand T>
  friend extended_float operator+(extended_float left, const T& right) {
    return left + extended_float(right);
  }
  template <extended_operand T>
  friend extended_float operator+(const T& left, extended_float right) {
    return extended_float(left) + right;
  }
  template <extended_operand T>
  friend extended_float operator-(extended_float left, const T& right) {
    return left - extended_float(right);
  }
  template <extended_operand T>
  friend extended_float operator-(const T& left, extended_float right) {
    return extended_float(left) - right;
  }
  template <extended_operand T>
  friend extended_float operator*(extended_float left, const T& right) {
    return left * extended_float(right);
  }
  template <extended_operand T>
  friend extended_float operator*(const T& left, extended_float right) {
    return extended_float(left) * right;
  }
  template <extended_operand T>
  friend extended_float operator/(extended_float left, const T& right) {
    return left / extended_float(right);
  }
  template <extended_operand T>
  friend extended_float operator/(const T& left, extended_float right) {
    return extended_float(left) / right;
  }

  // Ordered as numbers: -0 equals +0, a NaN is unordered with everything (itself too).
  friend constexpr std::partial_ordering operator<=>(extended_float left, extended_float right) {
    if (left.is_nan() || right.is_nan()) return std::partial_ordering::unordered;
    if (left.is_zero() && right.is_zero()) return std::partial_ordering::equivalent;
    const bool left_negative = left.sign_exponent_ & sign_bit;
    const bool right_negative = right.sign_exponent_ & sign_bit;
    if (left_negative != right_negative) {
      return left_negative ? std::partial_ordering::less : std::partial_ordering::greater;
    }
    // Magnitudes order as their exponent and significand do (denormals have exponent 0 and no
    // integer bit, so they sort below every normal number).
    const std::partial_ordering magnitude = left.magnitude_order(right);
    return left_negative ? 0 <=> magnitude : magnitude;
  }
  friend constexpr bool operator==(extended_float left, extended_float right) { return (left <=> right) == 0; }
  template <extended_operand T>
  friend std::partial_ordering operator<=>(extended_float left, const T& right) {
    return left <=> extended_float(right);
  }
  template <extended_operand T>
  friend bool operator==(extended_float left, const T& right) {
    return left == extended_float(right);
  }

  constexpr bool is_nan() const {
    return (sign_exponent_ & exponent_mask) == exponent_mask && (significand_ << 1) != 0;
  }
  constexpr bool is_zero() const { return (sign_exponent_ & exponent_mask) == 0 && significand_ == 0; }

 private:
  constexpr std::partial_ordering magnitude_order(extended_float other) const {
    const int exponent = sign_exponent_ & exponent_mask;
    const int other_exponent = other.sign_exponent_ & exponent_mask;
    if (exponent != other_exponent) return exponent <=> other_exponent;
    return significand_ <=> other.significand_;
  }

  // Sets the value of a binary interchange number: its sign, biased exponent field, fraction
  // moved up to the top below the integer bit, bias and all-ones exponent field.
  void set_from_binary(std::uint32_t sign, int exponent_field, std::uint64_t fraction, int bias, int all_ones_field) {
    std::uint16_t sign_word = sign != 0 ? sign_bit : 0;
    if (exponent_field == all_ones_field) {  // infinity, or NaN made quiet
      sign_exponent_ = sign_word | exponent_mask;
      significand_ = integer_bit | (fraction != 0 ? quiet_bit | fraction : 0);
    } else if (exponent_field != 0) {
      sign_exponent_ = sign_word | static_cast<std::uint16_t>(exponent_field - bias + exponent_bias);
      significand_ = integer_bit | fraction;
    } else if (fraction == 0) {
      sign_exponent_ = sign_word;
      significand_ = 0;
    } else {  // a denormal: normalised, its exponent is that of the smallest normal number
      const int lead = std::countl_zero(fraction);
      sign_exponent_ = sign_word | static_cast<std::uint16_t>(1 - bias + exponent_bias - lead);
      significand_ = fraction << lead;
    }
  }
  std::int64_t to_int64() const;

  std::uint64_t significand_ = 0;
  std::uint16_t sign_exponent_ = 0;
};

// The largest whole number not above `value` (-0 stays -0, -0.5 gives -1).
extended_float floor(extended_float value);

}  // namespace rt
