// Joining, cutting, comparing, searching and case changes of strings.
#include <algorithm>
#include <cstring>

#include "runtime/base/errors.h"
#include "runtime/core/private/string_pools.h"

namespace rt {

using namespace strings;

namespace {

constexpr std::uint8_t space = 32;

// The `length` bytes of `s` from `offset`: a heap temporary is cut in its own bytes, anything else
// is copied into a new temporary (and freed if it was a temporary).
string_desc* cut(string_desc* s, std::int32_t offset, std::int32_t length) {
  if (is_heap_temporary(s)) {
    // Only the descriptor changes: the cut-off bytes stay in the heap until a later compaction,
    // and the string keeps its slot in the heap list because its start moves only forward within
    // its own bytes.
    s->data += offset;
    s->length = length;
    return s;
  }
  // The copy comes before the free. Making it can compact or move the heap, so temporary_copy
  // reads s->data only after its string_new.
  string_desc* copy = temporary_copy(s, offset, length);
  free_if_temporary(s);
  return copy;
}

// A string the operation may change: a heap temporary itself, else a temporary copy of it.
string_desc* writable(string_desc* s) { return cut(s, 0, s->length); }

// A new temporary of `count` bytes of value `byte`.
string_desc* repeated(std::int32_t count, std::uint8_t byte) {
  string_desc* s = string_new(std::max(count, 0), true);
  if (s->length > 0) std::memset(s->data, byte, static_cast<std::size_t>(s->length));
  return s;
}

// Negative, zero or positive as `left` sorts before, with or after `right`.
int compare(const string_desc* left, const string_desc* right) {
  // Bytes compare as unsigned values over the shared length, and length decides only when those
  // are equal: "AB" sorts before "ABC", and byte 200 sorts after 'z' (122).
  const std::int32_t common = std::min(left->length, right->length);
  if (common > 0) {
    const int bytes = std::memcmp(left->data, right->data, static_cast<std::size_t>(common));
    if (bytes != 0) return bytes;
  }
  return left->length < right->length ? -1 : (left->length > right->length ? 1 : 0);
}

// True is -1, all bits set, so a bitwise NOT turns it into 0 and back again.
int truth(bool value) { return value ? -1 : 0; }

}  // namespace

// When one side is empty the result is the other operand itself, not a copy, so the caller must
// not take the result for a new string.
string_desc* string_concat(string_desc* left, string_desc* right) {
  if (error_pending() || left == nullptr || right == nullptr) return nothing_string;
  if (right->length == 0) return left;
  if (left->length == 0) return right;
  // Summed in 64 bits, because two valid lengths can pass INT32_MAX: 2,000,000,000 twice gives
  // 4,000,000,000, which is reported as out of string space instead of wrapping negative.
  const std::int64_t total = static_cast<std::int64_t>(left->length) + right->length;
  if (total > INT32_MAX) {
    record_error(error_code::out_of_string_space);
    return nothing_string;
  }
  string_desc* joined = string_new(static_cast<std::int32_t>(total), true);
  // Read the operands' bytes only now: making the new string may have moved them.
  std::memcpy(joined->data, left->data, static_cast<std::size_t>(left->length));
  std::memcpy(joined->data + left->length, right->data, static_cast<std::size_t>(right->length));
  free_if_temporary(left);
  // Joining a string with itself passes one descriptor twice, and it must be given back only once.
  if (right != left) free_if_temporary(right);
  return joined;
}

// Positions count from 1. A start before the string uses up length on the positions that do not
// exist: start -1 with length 4 becomes start 1 with length 2.
string_desc* substring(string_desc* s, std::int32_t start_arg, std::int32_t length_arg, bool length_given) {
  if (error_pending() || s == nullptr) return nothing_string;
  // Held in 64 bits so that start + length cannot overflow, as it would for start 2 with a length
  // of INT32_MAX.
  std::int64_t start = start_arg;
  std::int64_t length;
  if (length_given) {
    length = length_arg;
    if (start <= 0) {
      length += start - 1;
      start = 1;
    }
    if (length <= 0 || start > s->length) {
      // An empty result is set to start 1, so the offset handed to cut is 0 and stays inside the
      // string whatever start was asked for.
      start = 1;
      length = 0;
    } else if (start + length > s->length) {
      // Cuts the length at the string's end: for 5 bytes, start 3 and length 10, this gives 5 - 3
      // + 1 = 3. A request ending exactly at the last byte also comes here and keeps its length.
      length = s->length - start + 1;
    }
  } else {
    if (start <= 0) start = 1;
    // Without a length everything from start on is taken; a start past the end makes this zero or
    // less, which means empty.
    length = s->length - start + 1;
    if (length <= 0) {
      start = 1;
      length = 0;
    }
  }
  // The whole string is returned as it is, without a copy, even when it is a variable's own
  // descriptor.
  if (start == 1 && length == s->length) return s;
  return cut(s, static_cast<std::int32_t>(start - 1), static_cast<std::int32_t>(length));
}

string_desc* string_left(string_desc* s, std::int32_t count) {
  if (error_pending() || s == nullptr) return nothing_string;
  // A negative count gives an empty string, and one beyond the length gives the whole string.
  count = std::clamp(count, 0, s->length);
  if (count == s->length) return s;
  return cut(s, 0, count);
}

string_desc* string_right(string_desc* s, std::int32_t count) {
  if (error_pending() || s == nullptr) return nothing_string;
  count = std::clamp(count, 0, s->length);
  if (count == s->length) return s;
  return cut(s, s->length - count, count);
}

string_desc* string_trim_left(string_desc* s) {
  if (error_pending() || s == nullptr) return nothing_string;
  std::int32_t first = 0;
  while (first < s->length && s->data[first] == space) ++first;
  // A string of nothing but spaces ends with first equal to the length and gives an empty result.
  // Tabs and other blanks are kept. A string that is not a heap temporary is copied even when
  // there is nothing to trim.
  return cut(s, first, s->length - first);
}

string_desc* string_trim_right(string_desc* s) {
  if (error_pending() || s == nullptr) return nothing_string;
  std::int32_t end = s->length;
  while (end > 0 && s->data[end - 1] == space) --end;
  return cut(s, 0, end);
}

string_desc* string_upper(string_desc* s) {
  if (error_pending() || s == nullptr) return nothing_string;
  // From here on s is a heap temporary, so the in-place changes below do not reach a variable
  // passed in.
  s = writable(s);
  for (std::int32_t i = 0; i < s->length; ++i) {
    // Only the ASCII letters change ('a' 97 becomes 'A' 65); bytes above 127 stay as they are.
    if (s->data[i] >= 'a' && s->data[i] <= 'z') s->data[i] = static_cast<std::uint8_t>(s->data[i] - 32);
  }
  return s;
}

string_desc* string_lower(string_desc* s) {
  if (error_pending() || s == nullptr) return nothing_string;
  s = writable(s);
  for (std::int32_t i = 0; i < s->length; ++i) {
    if (s->data[i] >= 'A' && s->data[i] <= 'Z') s->data[i] = static_cast<std::uint8_t>(s->data[i] + 32);
  }
  return s;
}

string_desc* char_to_string(std::int32_t code) {
  if (error_pending()) return nothing_string;
  // A code outside one byte records the error and still returns a fresh empty temporary, not
  // nothing_string.
  if (code < 0 || code > 255) {
    record_error(error_code::illegal_function_call);
    return string_new(0, true);
  }
  return repeated(1, static_cast<std::uint8_t>(code));
}

string_desc* string_spaces(std::int32_t count) {
  if (error_pending()) return nothing_string;
  return repeated(count, space);
}

string_desc* string_fill(std::int32_t count, std::int32_t code) {
  if (error_pending()) return nothing_string;
  // The code is checked whatever the count is, so a bad code is an error even for a count of 0.
  if (code < 0 || code > 255) {
    record_error(error_code::illegal_function_call);
    return string_new(0, true);
  }
  return repeated(count, static_cast<std::uint8_t>(code));
}

string_desc* string_fill(std::int32_t count, string_desc* pattern) {
  if (error_pending() || pattern == nullptr) return nothing_string;
  if (pattern->length == 0) {
    record_error(error_code::illegal_function_call);
    free_if_temporary(pattern);
    return string_new(0, true);
  }
  // Only the first byte of the pattern counts: "AB" with count 3 gives "AAA". It is read before
  // the pattern is freed and before repeated makes a string, which could move the heap.
  const std::uint8_t byte = pattern->data[0];
  free_if_temporary(pattern);
  return repeated(count, byte);
}

int string_equal(const string_desc* left, const string_desc* right) {
  if (error_pending() || left == nullptr || right == nullptr) return 0;
  // Unequal lengths settle the answer without looking at the bytes.
  return truth(left->length == right->length && compare(left, right) == 0);
}

int string_not_equal(const string_desc* left, const string_desc* right) {
  // With an error pending or a null operand each comparison gives 0, so equal and not-equal can
  // both be false for the same pair.
  if (error_pending() || left == nullptr || right == nullptr) return 0;
  return truth(compare(left, right) != 0);
}

int string_less(const string_desc* left, const string_desc* right) {
  if (error_pending() || left == nullptr || right == nullptr) return 0;
  return truth(compare(left, right) < 0);
}

int string_greater(const string_desc* left, const string_desc* right) {
  if (error_pending() || left == nullptr || right == nullptr) return 0;
  return truth(compare(left, right) > 0);
}

int string_less_equal(const string_desc* left, const string_desc* right) {
  if (error_pending() || left == nullptr || right == nullptr) return 0;
  return truth(compare(left, right) <= 0);
}

int string_greater_equal(const string_desc* left, const string_desc* right) {
  if (error_pending() || left == nullptr || right == nullptr) return 0;
  return truth(compare(left, right) >= 0);
}

// Returns the position counted from 1 in the whole subject, not from start, or 0 for no match:
// "BC" in "ABCABC" from start 3 gives 5.
std::int32_t string_find(const string_desc* subject, const string_desc* pattern, std::int32_t start, bool start_given) {
  if (error_pending() || subject == nullptr || pattern == nullptr) return 0;
  if (!start_given) start = 1;
  if (start <= 0) {
    // An empty pattern matches at start itself, but only for a start from 1 to the subject's
    // length; a start of 0 or less gives 0 here.
    if (pattern->length == 0) return 0;
    start = 1;
  }
  if (subject->length == 0 || start > subject->length) return 0;
  if (pattern->length == 0) return start;
  if (static_cast<std::int64_t>(start) - 1 + pattern->length > subject->length) return 0;
  const auto* begin = subject->data + (start - 1);
  const auto* end = subject->data + subject->length;
  const auto* found = std::search(begin, end, pattern->data, pattern->data + pattern->length);
  return found == end ? 0 : static_cast<std::int32_t>(found - subject->data) + 1;
}

void string_overwrite(string_desc* dest, std::int32_t start, std::int32_t length, bool length_given,
                      const string_desc* source) {
  if (error_pending() || dest == nullptr || source == nullptr) return;
  // A start below 1 is an error, while a start past the end, tested next, quietly changes nothing.
  if (start < 1 || (length_given && length < 0) || dest->read_only != 0) {
    record_error(error_code::illegal_function_call);
    return;
  }
  if (start > dest->length) return;
  // dest never grows: with 5 bytes, start 4 and a 3-byte source, only 5 - 4 + 1 = 2 bytes are
  // written.
  std::int32_t count = std::min(source->length, dest->length - start + 1);
  if (length_given) count = std::min(count, length);
  if (count > 0) std::memmove(dest->data + (start - 1), source->data, static_cast<std::size_t>(count));
}

std::int32_t string_char_code(const string_desc* s, std::int32_t position, bool position_given) {
  if (error_pending() || s == nullptr) return 0;
  if (!position_given) position = 1;
  // An empty string has no valid position, so even the default position 1 is an error for it.
  if (position < 1 || position > s->length) {
    record_error(error_code::illegal_function_call);
    return 0;
  }
  return s->data[position - 1];
}

std::int32_t string_len(const string_desc* s) {
  if (error_pending() || s == nullptr) return 0;
  return s->length;
}

namespace {

// Stores `source` into `dest` keeping dest's length: at its left end or at its right end, the
// rest spaces; a longer source keeps its first bytes.
string_desc* assign_fixed(string_desc* dest, string_desc* source, bool at_left) {
  if (error_pending() || dest == nullptr || source == nullptr) return dest;
  if (dest->read_only != 0) {
    record_error(error_code::illegal_function_call);
    return dest;
  }
  const std::int32_t copied = std::min(dest->length, source->length);
  const std::int32_t padding = dest->length - copied;
  std::uint8_t* const target = at_left ? dest->data : dest->data + padding;
  // Moved before the padding is written, since source may share dest's memory and the spaces could
  // overwrite bytes still to be read. For 5 bytes and "AB", 2 are copied and 3 padded, in front
  // when at_left is false.
  if (copied > 0) std::memmove(target, source->data, static_cast<std::size_t>(copied));
  if (padding > 0) std::memset(at_left ? dest->data + copied : dest->data, space, static_cast<std::size_t>(padding));
  if (source != dest) free_if_temporary(source);
  write_entry(dest);
  return dest;
}

}  // namespace

string_desc* assign_fixed_left(string_desc* dest, string_desc* source) { return assign_fixed(dest, source, true); }

string_desc* assign_fixed_right(string_desc* dest, string_desc* source) { return assign_fixed(dest, source, false); }

}  // namespace rt
