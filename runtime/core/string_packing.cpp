// Numbers packed into strings as their raw little-endian bytes, and read back.

#include "runtime/base/errors.h"
#include "runtime/base/shared_words.h"
#include "runtime/core/private/string_pools.h"

namespace rt {

namespace {

// Writes the lowest byte first by shifting, so the result does not depend on the machine's byte
// order: 0x1234 in 2 bytes is 34 12. byte_count must be 1 to 8, as shifting by 64 or more is
// undefined.
string_desc* pack(std::uint64_t bits, int byte_count) {
  if (error_pending()) return nothing_string;
  string_desc* s = string_new(byte_count, true);
  for (int i = 0; i < byte_count; ++i) s->data[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return s;
}

// The first `byte_count` bytes of `s` as a little-endian number; too short is error 5 and 0.
std::uint64_t unpack(const string_desc* s, int byte_count) {
  if (error_pending() || s == nullptr) return 0;
  // A longer string is accepted and its extra bytes are ignored. The 0 returned on failure is also
  // a valid number, so only the recorded error tells them apart.
  if (s->length < byte_count) {
    record_error(error_code::illegal_function_call);
    return 0;
  }
  std::uint64_t bits = 0;
  // Each byte is widened before the shift, because shifts of up to 56 do not fit an int.
  for (int i = 0; i < byte_count; ++i) bits |= static_cast<std::uint64_t>(s->data[i]) << (8 * i);
  return bits;
}

std::uint64_t low_bits(std::uint64_t value, int bit_count) {
  // All 64 bits are a case of their own, since shifting a 64-bit value by 64 is undefined.
  return bit_count >= 64 ? value : value & ((std::uint64_t{1} << bit_count) - 1);
}

}  // namespace

// Signed values pass through the unsigned type of their own width, so no sign bits spread upwards:
// -2 as 16 bits is 65534, stored as FE FF.
string_desc* pack_int8(std::int8_t value) { return pack(static_cast<std::uint8_t>(value), 1); }
string_desc* pack_uint8(std::uint8_t value) { return pack(value, 1); }
string_desc* pack_int16(std::int16_t value) { return pack(static_cast<std::uint16_t>(value), 2); }
string_desc* pack_uint16(std::uint16_t value) { return pack(value, 2); }
string_desc* pack_int32(std::int32_t value) { return pack(static_cast<std::uint32_t>(value), 4); }
string_desc* pack_uint32(std::uint32_t value) { return pack(value, 4); }
string_desc* pack_int64(std::int64_t value) { return pack(static_cast<std::uint64_t>(value), 8); }
string_desc* pack_uint64(std::uint64_t value) { return pack(value, 8); }
string_desc* pack_single(float value) { return pack(bit_cast<std::uint32_t>(value), 4); }
string_desc* pack_double(double value) { return pack(bit_cast<std::uint64_t>(value), 8); }

string_desc* pack_bits(std::uint64_t value, int bit_count) {
  if (error_pending()) return nothing_string;
  if (bit_count < 1 || bit_count > 64) {
    record_error(error_code::illegal_function_call);
    return string_new(0, true);
  }
  // Rounds up to whole bytes with the unused top bits zero: 12 bits of 0xABCD are 0xBCD, stored in
  // 2 bytes as CD 0B.
  return pack(low_bits(value, bit_count), (bit_count + 7) / 8);
}

// Narrowing to the signed type brings the sign back: byte FF reads as 255 and becomes -1.
std::int8_t unpack_int8(const string_desc* s) { return static_cast<std::int8_t>(unpack(s, 1)); }
std::uint8_t unpack_uint8(const string_desc* s) { return static_cast<std::uint8_t>(unpack(s, 1)); }
std::int16_t unpack_int16(const string_desc* s) { return static_cast<std::int16_t>(unpack(s, 2)); }
std::uint16_t unpack_uint16(const string_desc* s) { return static_cast<std::uint16_t>(unpack(s, 2)); }
std::int32_t unpack_int32(const string_desc* s) { return static_cast<std::int32_t>(unpack(s, 4)); }
std::uint32_t unpack_uint32(const string_desc* s) { return static_cast<std::uint32_t>(unpack(s, 4)); }
std::int64_t unpack_int64(const string_desc* s) { return static_cast<std::int64_t>(unpack(s, 8)); }
std::uint64_t unpack_uint64(const string_desc* s) { return unpack(s, 8); }
float unpack_single(const string_desc* s) { return bit_cast<float>(static_cast<std::uint32_t>(unpack(s, 4))); }
double unpack_double(const string_desc* s) { return bit_cast<double>(unpack(s, 8)); }

std::uint64_t unpack_bits(const string_desc* s, int bit_count) {
  if (error_pending() || s == nullptr) return 0;
  if (bit_count < 1 || bit_count > 64) {
    record_error(error_code::illegal_function_call);
    return 0;
  }
  // Bits above bit_count in the last byte are dropped: 12 bits read from CD FB give 0xBCD.
  return low_bits(unpack(s, (bit_count + 7) / 8), bit_count);
}

}  // namespace rt
