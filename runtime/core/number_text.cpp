#include "runtime/core/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/base/errors.h"

namespace rt {

namespace {

string_desc* temporary_text(const char* text, std::size_t length) {
  string_desc* s = string_new(static_cast<std::int32_t>(length), true);
  if (length > 0) std::memcpy(s->data, text, length);
  return s;
}

string_desc* temporary_text(const std::string& text) { return temporary_text(text.data(), text.size()); }

string_desc* signed_text(long long value) {
  if (error_pending()) return nothing_string;
  char text[32];
  const int length = std::snprintf(text, sizeof text, "% lld", value);
  return temporary_text(text, static_cast<std::size_t>(length));
}

string_desc* unsigned_text(unsigned long long value) {
  if (error_pending()) return nothing_string;
  char text[32];
  const int length = std::snprintf(text, sizeof text, " %llu", value);
  return temporary_text(text, static_cast<std::size_t>(length));
}

// The layouts of the two floating-point forms: "% .6E" (14 characters) and "% .15E" (23).
struct float_layout {
  int digits;            // significant digits: 7 or 16
  char exponent_letter;  // E or D
  int exponent_limit;    // exponent form from this exponent up: 7 or 16
  int small_limit;       // exponent form when exponent - count is below this: -8 or -17
};

constexpr float_layout single_layout{7, 'E', 7, -8};
constexpr float_layout double_layout{16, 'D', 16, -17};

// `value` in scientific notation with `digits` significant digits, laid out as sign position,
// first digit, point, the other digits, "E", exponent sign and three exponent digits (a routine
// that gives two exponent digits gets a "0" inserted). `digits_shown` below `digits` formats with
// fewer digits and pads the mantissa with zeros.
std::string scientific(double value, int digits, int digits_shown) {
  char printed[64];
  std::snprintf(printed, sizeof printed, "% .*E", digits_shown - 1, value);
  const std::string text(printed);
  const std::size_t letter = text.find('E');
  std::string laid_out = text.substr(0, letter);
  laid_out.append(static_cast<std::size_t>(digits - digits_shown), '0');
  laid_out += 'E';
  laid_out += text[letter + 1];
  const std::string exponent_digits = text.substr(letter + 2);
  laid_out.append(exponent_digits.size() < 3 ? 3 - exponent_digits.size() : 0, '0');
  laid_out += exponent_digits;
  return laid_out;
}

std::string float_text(double value, const float_layout& layout) {
  if (!std::isfinite(value)) {
    // Infinities and not-a-number have no digits to count: the formatting routine's own text.
    char printed[16];
    std::snprintf(printed, sizeof printed, "% E", value);
    return printed;
  }
  const int last_digit = layout.digits + 1;  // index of the last mantissa digit
  std::string c = scientific(value, layout.digits, layout.digits);
  if (layout.digits == 16 && c[static_cast<std::size_t>(last_digit)] == '9') {
    // A sixteenth digit of 9 is noise of the binary value (434.99999999999994 for 4.35 * 100):
    // take the 15-digit rounding instead.
    c = scientific(value, layout.digits, layout.digits - 1);
  }

  int count = layout.digits;
  for (int i = last_digit; i >= 1; --i) {
    if (i == 2) continue;  // the point
    if (c[static_cast<std::size_t>(i)] != '0') break;
    --count;
  }
  if (count == 0) return " 0";

  const std::size_t sign_at = static_cast<std::size_t>(last_digit) + 2;
  int exponent = std::stoi(c.substr(sign_at + 1, 3));
  if (c[sign_at] == '-') exponent = -exponent;

  if (exponent >= layout.exponent_limit || exponent - count < layout.small_limit) {
    std::string text = c.substr(0, 2);
    if (count > 1) {
      text += '.';
      text += c.substr(3, static_cast<std::size_t>(count - 1));
    }
    text += layout.exponent_letter;
    text += c[sign_at];
    text += std::abs(exponent) >= 100 ? c.substr(sign_at + 1, 3) : c.substr(sign_at + 2, 2);
    return text;
  }

  const int decimals = std::max(count - exponent - 1, 0);
  char plain[512];
  std::snprintf(plain, sizeof plain, "% .*f", decimals, value);
  std::string text(plain);
  if (text.size() > 1 && text[1] == '0') text.erase(1, 1);
  return text;
}

}  // namespace

string_desc* number_to_text(std::int8_t value) { return signed_text(value); }
string_desc* number_to_text(std::int16_t value) { return signed_text(value); }
string_desc* number_to_text(std::int32_t value) { return signed_text(value); }
string_desc* number_to_text(long value) { return signed_text(value); }
string_desc* number_to_text(long long value) { return signed_text(value); }
string_desc* number_to_text(std::uint8_t value) { return unsigned_text(value); }
string_desc* number_to_text(std::uint16_t value) { return unsigned_text(value); }
string_desc* number_to_text(std::uint32_t value) { return unsigned_text(value); }
string_desc* number_to_text(unsigned long value) { return unsigned_text(value); }
string_desc* number_to_text(unsigned long long value) { return unsigned_text(value); }

string_desc* number_to_text(float value) {
  if (error_pending()) return nothing_string;
  return temporary_text(float_text(static_cast<double>(value), single_layout));
}

string_desc* number_to_text(double value) {
  if (error_pending()) return nothing_string;
  return temporary_text(float_text(value, double_layout));
}

string_desc* number_to_text(long double value) { return number_to_text(static_cast<double>(value)); }

}  // namespace rt
