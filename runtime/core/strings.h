// The run-time string type: values, variables and the temporaries of each statement.
//
// A string is a run of 0 to 2,147,483,647 bytes of any value, described by a string_desc. Program
// variables own their strings; every intermediate result is a temporary, freed by the operation
// that consumes it or, at the latest, by release_temporaries at the end of the statement.
//
// Bytes live in one of two pools: the string heap (one growable buffer, compacted when it fills)
// or the 64 KiB conventional pool inside conventional_memory, where each variable also has a
// 4-byte entry (length, offset) that code reading descriptors through memory can find. Literals
// are read-only strings over bytes that belong to the program.
//
// Rules every operation that returns a string follows: each temporary argument that is not
// returned is freed. Comparisons, string_find, string_char_code, string_len, string_overwrite and
// the readers of packed numbers do not free their operands. Truth values are -1 and 0.
//
// While an error is pending every operation returns at once without effect: a string result is
// then nothing_string, a number 0. Making, freeing and releasing strings (string_new,
// string_new_conventional, string_fixed, string_make_temporary, string_free,
// release_temporaries) always work, so that the storage of a statement stays balanced.
//
// Program thread only; no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rt {

struct string_desc {
  std::uint8_t* data;                       // first byte of the value
  std::int32_t length;                      // number of bytes
  std::uint8_t in_conventional;             // 1: the bytes lie in the conventional pool
  std::uint8_t* conventional_entry;         // the 4-byte entry in the conventional pool, or null
  std::uint16_t conventional_entry_offset;  // offset of that entry from the pool's start
  std::int32_t list_index;                  // position in the heap or the conventional list
  std::uint8_t temporary;                   // 1: the string is a temporary
  std::int32_t temporary_index;             // position in the temporaries list; 0: not listed
  std::uint8_t fixed_length;                // 1: the length never changes (fixed-length variable)
  std::uint8_t read_only;                   // 1: the bytes belong to someone else (a literal)
  void* record_link;                        // binding to a file record buffer; always null here
};

// The zero-length string that ends a printed line (the first conventional string, at pool
// offset 256), and the one-space string made right after it. Neither is ever freed.
extern string_desc* nothing_string;
extern string_desc* one_space_string;

// Start-up: clears conventional_memory, sets the pools, lists and descriptor storage up afresh
// and makes the two fixed strings. The string operations set things up by themselves (without
// clearing conventional_memory) if this has not run; tests call it to start from a clean state.
void init_strings();

// The bytes of a string, for code that reads them (printing, tests).
inline std::string_view string_view_of(const string_desc* s) {
  return s == nullptr || s->length <= 0
             ? std::string_view()
             : std::string_view(reinterpret_cast<const char*>(s->data), static_cast<std::size_t>(s->length));
}

// ---- Making and freeing ----

// A heap string of `length` bytes (contents undefined), registered as a temporary if asked.
string_desc* string_new(std::int32_t length, bool temporary);
// The same in the conventional pool; a non-temporary one gets a conventional entry.
string_desc* string_new_conventional(std::int32_t length, bool temporary);
// A temporary read-only string over NUL-terminated `text` itself (no copy); null gives length 0.
string_desc* string_from_text(const char* text);
// A temporary read-only string over `length` bytes (no copy): every string literal.
string_desc* string_from_literal(const void* bytes, std::int32_t length);
// A fixed-length variable over `length` bytes of storage the caller owns (static storage).
string_desc* string_fixed(void* bytes, std::int32_t length);
// Registers an existing string as a temporary (a string already registered stays as it is).
string_desc* string_make_temporary(string_desc* s);
// Releases a string: its list slots, its bytes (unless fixed-length or read-only) and its
// descriptor. A descriptor already freed, null, and the two fixed strings are left alone.
void string_free(string_desc* s);

// ---- Temporaries and marks ----

// The temporaries count: what a procedure notes on entry and each statement releases back to.
std::int32_t temporaries_mark();
// Frees the temporaries at or above `mark`.
void release_temporaries(std::int32_t mark);
// The conventional pool's top mark (entries are taken downward from it): noted on a procedure's
// entry and restored on its return, which gives back the entries made during the call. A mark
// below the pool's used bytes or above its start value is ignored.
std::uint32_t conventional_top_mark();
void restore_conventional_top_mark(std::uint32_t mark);

// ---- Assignment ----

// Copies the value of `source` into the variable `dest` and returns `dest`. A temporary source in
// the same pool hands its bytes over instead of being copied; a fixed-length destination keeps
// its length (padded with spaces). Assigning into a read-only string is error 5.
string_desc* string_assign(string_desc* dest, string_desc* source);
// Store into a fixed-length string (or any string, keeping its length): the source padded with
// spaces on the right (left) or on the left (right), a longer source truncated to its first bytes.
string_desc* assign_fixed_left(string_desc* dest, string_desc* source);
string_desc* assign_fixed_right(string_desc* dest, string_desc* source);

// ---- Joining and cutting ----

// The joined string. An empty operand returns the other operand itself (nothing is freed). A
// result longer than 2,147,483,647 bytes is error 14.
string_desc* string_concat(string_desc* left, string_desc* right);
// The bytes from 1-based `start`; `length` counts only when `length_given`.
string_desc* substring(string_desc* s, std::int32_t start, std::int32_t length, bool length_given);
// The first / last `count` bytes (clamped to 0..length); the whole string returns the argument.
string_desc* string_left(string_desc* s, std::int32_t count);
string_desc* string_right(string_desc* s, std::int32_t count);
// Without leading / trailing spaces (byte 32 only).
string_desc* string_trim_left(string_desc* s);
string_desc* string_trim_right(string_desc* s);
// Only the ASCII letters change.
string_desc* string_upper(string_desc* s);
string_desc* string_lower(string_desc* s);

// ---- Making from numbers ----

// One byte of `code`; a code outside 0..255 is error 5 and gives a zero-length temporary.
string_desc* char_to_string(std::int32_t code);
// `count` spaces / copies of byte `code` / of the first byte of `pattern`; a negative count gives
// an empty string. A code outside 0..255 or an empty pattern is error 5.
string_desc* string_spaces(std::int32_t count);
string_desc* string_fill(std::int32_t count, std::int32_t code);
string_desc* string_fill(std::int32_t count, string_desc* pattern);

// ---- Comparing and reading ----

int string_equal(const string_desc* left, const string_desc* right);
int string_not_equal(const string_desc* left, const string_desc* right);
// Byte-wise unsigned over the common length; on a common prefix the shorter string is smaller.
int string_less(const string_desc* left, const string_desc* right);
int string_greater(const string_desc* left, const string_desc* right);
int string_less_equal(const string_desc* left, const string_desc* right);
int string_greater_equal(const string_desc* left, const string_desc* right);

// The 1-based position of `pattern` in `subject` from `start` (1 when not given); 0 when the
// subject is empty, the start is past the end or the pattern cannot fit. An empty pattern gives
// the start. A start of 0 or less becomes 1 for a non-empty pattern and gives 0 for an empty one.
std::int32_t string_find(const string_desc* subject, const string_desc* pattern, std::int32_t start = 1,
                         bool start_given = false);
// Copies bytes of `source` (at most `length` when given) into `dest` from 1-based `start`, in
// place, never changing its length. A start below 1, a negative length or a read-only
// destination is error 5.
void string_overwrite(string_desc* dest, std::int32_t start, std::int32_t length, bool length_given,
                      const string_desc* source);
// The code (0..255) of the byte at 1-based `position` (1 when not given); error 5 and 0 outside.
std::int32_t string_char_code(const string_desc* s, std::int32_t position = 1, bool position_given = false);
std::int32_t string_len(const string_desc* s);

// ---- Numbers packed into strings as raw little-endian bytes ----

string_desc* pack_int8(std::int8_t value);
string_desc* pack_uint8(std::uint8_t value);
string_desc* pack_int16(std::int16_t value);
string_desc* pack_uint16(std::uint16_t value);
string_desc* pack_int32(std::int32_t value);
string_desc* pack_uint32(std::uint32_t value);
string_desc* pack_int64(std::int64_t value);
string_desc* pack_uint64(std::uint64_t value);
string_desc* pack_single(float value);
string_desc* pack_double(double value);
// The low `bit_count` (1..64) bits of `value` in whole bytes; another count is error 5.
string_desc* pack_bits(std::uint64_t value, int bit_count);

// The number in the first bytes of `s`; a string shorter than the number is error 5 and gives 0.
std::int8_t unpack_int8(const string_desc* s);
std::uint8_t unpack_uint8(const string_desc* s);
std::int16_t unpack_int16(const string_desc* s);
std::uint16_t unpack_uint16(const string_desc* s);
std::int32_t unpack_int32(const string_desc* s);
std::uint32_t unpack_uint32(const string_desc* s);
std::int64_t unpack_int64(const string_desc* s);
std::uint64_t unpack_uint64(const string_desc* s);
float unpack_single(const string_desc* s);
double unpack_double(const string_desc* s);
std::uint64_t unpack_bits(const string_desc* s, int bit_count);

}  // namespace rt
