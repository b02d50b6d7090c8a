// Roundings of the drawing code, and the safe narrowing of far-off coordinates to pixels.
#pragma once

#include <cmath>
#include <cstdint>

namespace rt::draw {

// Pixel positions are kept within +-2^30, so that differences and sums of two of them never
// overflow an int; a coordinate beyond (or not a number) lands on the limit, far outside any
// image, and is clipped away like any other far-off point.
inline constexpr long double pixel_limit = 1073741824.0L;

inline int saturate_to_pixel(long double whole) {
  if (!(whole > -pixel_limit)) return -static_cast<int>(pixel_limit);  // also not a number
  if (whole > pixel_limit) return static_cast<int>(pixel_limit);
  return static_cast<int>(whole);
}

// Nearest integer, halves to the even neighbour (the default rounding mode).
inline int round_even(long double value) { return saturate_to_pixel(std::nearbyint(value)); }

// A float coordinate rounded halves to even (the same result as the long double form, without
// going through extended precision).
inline int round_even(float value) {
  const float whole = std::nearbyint(value);
  if (!(whole > -1073741824.0f)) return -static_cast<int>(pixel_limit);
  if (whole > 1073741824.0f) return static_cast<int>(pixel_limit);
  return static_cast<int>(whole);
}

// The value stored as a 32-bit float first, then rounded halves to even.
inline int round_even_float(long double value) { return round_even(static_cast<float>(value)); }

// Halves away from zero: value - 0.5 below zero, else value + 0.5, truncated.
inline int round_away(double value) { return saturate_to_pixel(std::trunc(value < 0 ? value - 0.5 : value + 0.5)); }

// Truncation towards zero, as a 64-bit count; not a number gives 0.
inline std::int64_t trunc_count(double value) {
  if (!(value == value)) return 0;
  if (value >= 4611686018427387904.0) return 4611686018427387904LL;
  if (value <= -4611686018427387904.0) return -4611686018427387904LL;
  return static_cast<std::int64_t>(value);
}

}  // namespace rt::draw
