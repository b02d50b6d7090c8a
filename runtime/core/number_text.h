// Numbers as the text that printing shows and that the program's string conversion returns.
//
// A sign position (a space for zero and positive numbers, "-" for negative ones), then the digits:
// integers in full; single precision with at most 7 significant digits and double precision with
// at most 16 (exponent letter D), each in plain form or, for very large or small values, in
// exponent form ("1.234568E+07", "1D+16"). Trailing zeros are not shown and a value below 1 has
// no "0" before its point (" .5").
//
// Each returns a new temporary string; while an error is pending, nothing_string.
#pragma once

#include <cstdint>

#include "runtime/core/strings.h"

namespace rt {

string_desc* number_to_text(std::int8_t value);
string_desc* number_to_text(std::int16_t value);
string_desc* number_to_text(std::int32_t value);
string_desc* number_to_text(long value);
string_desc* number_to_text(long long value);
string_desc* number_to_text(std::uint8_t value);
string_desc* number_to_text(std::uint16_t value);
string_desc* number_to_text(std::uint32_t value);
string_desc* number_to_text(unsigned long value);
string_desc* number_to_text(unsigned long long value);
string_desc* number_to_text(float value);
string_desc* number_to_text(double value);
// Converted to double first.
string_desc* number_to_text(long double value);

}  // namespace rt
