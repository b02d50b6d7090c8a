// The families of the core layer: strings, number text, the numeric helpers and static storage.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "fuzz/fuzz_context.h"
#include "runtime/core/clock.h"
#include "runtime/core/number_text.h"
#include "runtime/core/numeric.h"
#include "runtime/core/static_storage.h"
#include "runtime/core/strings.h"

namespace fuzz {

namespace {

// A string operand: a variable, or a temporary that the call consumes.
rt::string_desc* any_string(fuzz_context& c) {
  // Callers draw their operands through this before they build the call text, so the text
  // describes a temporary while it still exists, not after the operation has consumed it.
  return c.values.chance(50) ? c.any_variable() : c.temporary_string(false);
}

// Stores a string result the way `a$ = ...` does, so results also end up in variables.
void keep(fuzz_context& c, rt::string_desc* result) {
  // The null test comes first, so a call that left no result draws no random number here. Of the
  // remaining results only a share is assigned; the others go no further.
  if (result == nullptr || !c.values.chance(50)) return;
  rt::string_desc* variable = c.any_variable();
  // The assignment goes through c.call with a text of its own, just like the operation that made
  // the result, and does not hide inside that earlier call.
  c.call(call_text("string_assign", describe(variable), describe(result)),
         [&] { rt::string_assign(variable, result); });
}

using string_maker = rt::string_desc* (*)(rt::string_desc*);
// Each name sits beside its function, so the text of a call cannot drift from what is run.
// strings_call picks an entry by the size of the table, so a new row is taken up without another
// change.
constexpr struct {
  const char* name;
  string_maker make;
} one_operand_makers[] = {
    {"string_trim_left", rt::string_trim_left},
    {"string_trim_right", rt::string_trim_right},
    {"string_upper", rt::string_upper},
    {"string_lower", rt::string_lower},
};

using string_comparison = int (*)(const rt::string_desc*, const rt::string_desc*);
// The call text shows only the index into this table, so the order gives the printed number its
// meaning: 2 is string_less and 5 is string_greater_equal. Reordering the entries changes how an
// earlier log reads.
constexpr string_comparison comparisons[] = {rt::string_equal,   rt::string_not_equal,  rt::string_less,
                                             rt::string_greater, rt::string_less_equal, rt::string_greater_equal};

// Kinds 0 to 9 each read one fixed type and kind 10 falls to the default, unpack_bits. The numbers
// read are dropped, since the call itself is what is exercised.
void unpack_any(fuzz_context& c, rt::string_desc* s) {
  const int kind = static_cast<int>(c.values.between(0, 10));
  // Drawn and printed for each kind, though only unpack_bits uses it. The upper bound of 65 lies
  // one past the width of a 64-bit value, so a count just too large is among the candidates.
  const int bit_count = c.values.mostly(0, 65);
  c.call(call_text("unpack", kind, describe(s), bit_count), [&] {
    switch (kind) {
      case 0: rt::unpack_int8(s); break;
      case 1: rt::unpack_uint8(s); break;
      case 2: rt::unpack_int16(s); break;
      case 3: rt::unpack_uint16(s); break;
      case 4: rt::unpack_int32(s); break;
      case 5: rt::unpack_uint32(s); break;
      case 6: rt::unpack_int64(s); break;
      case 7: rt::unpack_uint64(s); break;
      case 8: rt::unpack_single(s); break;
      case 9: rt::unpack_double(s); break;
      default: rt::unpack_bits(s, bit_count); break;
    }
  });
}

// The counterpart of unpack_any, with the same numbering of kinds. Both a bit pattern and a
// floating-point number are drawn whatever the kind, and the switch uses one of them; the caller
// gets the packed string, or null if no maker delivered one.
rt::string_desc* pack_any(fuzz_context& c) {
  const int kind = static_cast<int>(c.values.between(0, 10));
  // One 64-bit draw serves the integer kinds, which keep its low bits: 0x1FF becomes -1 for
  // pack_int8, 255 for pack_uint8 and 511 for pack_int16.
  const std::uint64_t bits = c.values.next();
  const double number = c.values.any_double();
  const int bit_count = c.values.mostly(0, 65);
  rt::string_desc* result = nullptr;
  c.call(call_text("pack", kind, static_cast<long long>(bits), number, bit_count), [&] {
    switch (kind) {
      case 0: result = rt::pack_int8(static_cast<std::int8_t>(bits)); break;
      case 1: result = rt::pack_uint8(static_cast<std::uint8_t>(bits)); break;
      case 2: result = rt::pack_int16(static_cast<std::int16_t>(bits)); break;
      case 3: result = rt::pack_uint16(static_cast<std::uint16_t>(bits)); break;
      case 4: result = rt::pack_int32(static_cast<std::int32_t>(bits)); break;
      case 5: result = rt::pack_uint32(static_cast<std::uint32_t>(bits)); break;
      case 6: result = rt::pack_int64(static_cast<std::int64_t>(bits)); break;
      case 7: result = rt::pack_uint64(bits); break;
      case 8: result = rt::pack_single(static_cast<float>(number)); break;
      case 9: result = rt::pack_double(number); break;
      default: result = rt::pack_bits(bits, bit_count); break;
    }
  });
  return result;
}

}  // namespace

void strings_call(fuzz_context& c) {
  hostile_values& v = c.values;
  rt::string_desc* result = nullptr;
  switch (v.between(0, 16)) {
    case 0: {
      // Nothing keeps dest and source apart, so both may be the same variable and an assignment to
      // itself can occur.
      rt::string_desc* dest = c.any_variable();
      rt::string_desc* source = any_string(c);
      c.call(call_text("string_assign", describe(dest), describe(source)), [&] { rt::string_assign(dest, source); });
      return;
    }
    case 1: {
      // The destination is mostly a variable, but now and then a temporary, so the call also meets
      // a target that no variable owns.
      rt::string_desc* dest = v.chance(90) ? c.any_variable() : c.temporary_string(false);
      rt::string_desc* source = any_string(c);
      const bool left = v.chance(50);
      c.call(call_text(left ? "assign_fixed_left" : "assign_fixed_right", describe(dest), describe(source)),
             [&] { left ? rt::assign_fixed_left(dest, source) : rt::assign_fixed_right(dest, source); });
      return;
    }
    case 2: {
      rt::string_desc* left = any_string(c);
      rt::string_desc* right = any_string(c);
      // Widening one length makes the sum 64-bit: 2000000000 plus 2000000000 compares as
      // 4000000000 and does not wrap to a negative number that would pass the limit. A pair that
      // is too long ends the case without a concatenation.
      if (static_cast<std::int64_t>(left->length) + right->length > longest_string) return;
      c.call(call_text("string_concat", describe(left), describe(right)),
             [&] { result = rt::string_concat(left, right); });
      break;
    }
    case 3: {
      rt::string_desc* s = any_string(c);
      const std::int32_t start = v.any_int();
      const std::int32_t length = v.any_int();
      // The flag is drawn apart from the length, so the call also gets an arbitrary length
      // together with a flag that is false.
      const bool given = v.chance(50);
      c.call(call_text("substring", describe(s), start, length, given),
             [&] { result = rt::substring(s, start, length, given); });
      break;
    }
    case 4: {
      rt::string_desc* s = any_string(c);
      const std::int32_t count = v.any_int();
      // The same flag selects the name in the text and the function in the lambda, so the two must
      // be changed together.
      const bool left = v.chance(50);
      c.call(call_text(left ? "string_left" : "string_right", describe(s), count),
             [&] { result = left ? rt::string_left(s, count) : rt::string_right(s, count); });
      break;
    }
    case 5: {
      // The bounds of between() include both ends, hence the size minus one; the same holds for
      // the comparisons table below.
      const auto& maker = one_operand_makers[v.between(0, std::size(one_operand_makers) - 1)];
      rt::string_desc* s = any_string(c);
      c.call(call_text(maker.name, describe(s)), [&] { result = maker.make(s); });
      break;
    }
    case 6: {
      const std::int32_t code = v.mostly(0, 255);
      c.call(call_text("char_to_string", code), [&] { result = rt::char_to_string(code); });
      break;
    }
    case 7: {
      const std::int32_t count = c.any_count();
      c.call(call_text("string_spaces", count), [&] { result = rt::string_spaces(count); });
      break;
    }
    case 8: {
      const std::int32_t count = c.any_count();
      // string_fill has two overloads, one for a character code and one for a pattern string. Both
      // are printed under the same name, and the second argument in the text tells which one ran.
      if (v.chance(50)) {
        const std::int32_t code = v.mostly(0, 255);
        c.call(call_text("string_fill", count, code), [&] { result = rt::string_fill(count, code); });
      } else {
        rt::string_desc* pattern = any_string(c);
        c.call(call_text("string_fill", count, describe(pattern)), [&] { result = rt::string_fill(count, pattern); });
      }
      break;
    }
    case 9: {
      const std::size_t which = static_cast<std::size_t>(v.between(0, std::size(comparisons) - 1));
      rt::string_desc* left = any_string(c);
      rt::string_desc* right = any_string(c);
      // The comparison result is an int, not a string, so it is dropped and the case returns
      // without passing through keep().
      c.call(call_text("string_compare", static_cast<long long>(which), describe(left), describe(right)),
             [&] { comparisons[which](left, right); });
      return;
    }
    case 10: {
      rt::string_desc* subject = any_string(c);
      rt::string_desc* pattern = any_string(c);
      // The start is any integer, not one fitted to the subject, so zero, negative values and
      // positions past the end can all reach the search.
      const std::int32_t start = v.any_int();
      const bool given = v.chance(50);
      c.call(call_text("string_find", describe(subject), describe(pattern), start, given),
             [&] { rt::string_find(subject, pattern, start, given); });
      return;
    }
    case 11: {
      rt::string_desc* dest = v.chance(90) ? c.any_variable() : c.temporary_string(false);
      rt::string_desc* source = any_string(c);
      const std::int32_t start = v.any_int();
      const std::int32_t length = v.any_int();
      const bool given = v.chance(50);
      c.call(call_text("string_overwrite", describe(dest), start, length, given, describe(source)),
             [&] { rt::string_overwrite(dest, start, length, given, source); });
      return;
    }
    case 12: {
      rt::string_desc* s = any_string(c);
      const std::int32_t position = v.any_int();
      const bool given = v.chance(50);
      c.call(call_text("string_char_code", describe(s), position, given),
             [&] { rt::string_char_code(s, position, given); });
      return;
    }
    case 13: {
      rt::string_desc* s = any_string(c);
      c.call(call_text("string_len", describe(s)), [&] { rt::string_len(s); });
      return;
    }
    // pack_any makes the call itself and only its string comes back here, to be treated like the
    // other results.
    case 14: result = pack_any(c); break;
    case 15: unpack_any(c, any_string(c)); return;
    default: {
      // A temporary freed by hand, as a statement that consumes it without an operation would.
      rt::string_desc* s = c.temporary_string(false);
      c.call(call_text("string_free", describe(s)), [&] { rt::string_free(s); });
      return;
    }
  }
  keep(c, result);
}

// Draws a bit pattern and a floating-point number for each call, then lets the kind choose the
// overload: 0 to 9 convert the bits, 10 to 12 the number. The text shows both values, so the kind
// is needed to tell which one was converted.
void number_text_call(fuzz_context& c) {
  hostile_values& v = c.values;
  const std::uint64_t bits = v.next();
  const double number = v.any_double();
  const int kind = static_cast<int>(v.between(0, 12));
  rt::string_desc* result = nullptr;
  // The cast is what selects the overload. With bits of 0xFFFFFFFF, kind 2 converts -1 and kind 7
  // converts 4294967295. long and long long are distinct types in C++, so each has its own case
  // even where they are equally wide.
  c.call(call_text("number_to_text", kind, static_cast<long long>(bits), number), [&] {
    switch (kind) {
      case 0: result = rt::number_to_text(static_cast<std::int8_t>(bits)); break;
      case 1: result = rt::number_to_text(static_cast<std::int16_t>(bits)); break;
      case 2: result = rt::number_to_text(static_cast<std::int32_t>(bits)); break;
      case 3: result = rt::number_to_text(static_cast<long>(bits)); break;
      case 4: result = rt::number_to_text(static_cast<long long>(bits)); break;
      case 5: result = rt::number_to_text(static_cast<std::uint8_t>(bits)); break;
      case 6: result = rt::number_to_text(static_cast<std::uint16_t>(bits)); break;
      case 7: result = rt::number_to_text(static_cast<std::uint32_t>(bits)); break;
      case 8: result = rt::number_to_text(static_cast<unsigned long>(bits)); break;
      case 9: result = rt::number_to_text(static_cast<unsigned long long>(bits)); break;
      case 10: result = rt::number_to_text(static_cast<float>(number)); break;
      case 11: result = rt::number_to_text(number); break;
      default: result = rt::number_to_text(static_cast<long double>(number)); break;
    }
  });
  keep(c, result);
}

// Makes one call to a rounding, index, random or timer helper. The results are dropped, and the
// number is drawn before the choice, so cases that ignore it still use up a draw.
void numeric_call(fuzz_context& c) {
  hostile_values& v = c.values;
  const double number = v.any_double();
  switch (v.between(0, 9)) {
    case 0: c.call(call_text("round_to_int", number), [&] { rt::round_to_int(number); }); return;
    case 1: c.call(call_text("round_to_int64", number), [&] { rt::round_to_int64(number); }); return;
    case 2:
      // The text names the float overload, which would otherwise print just like the double one in
      // the next case.
      c.call(call_text("round_to_int32(float)", number), [&] { rt::round_to_int32(static_cast<float>(number)); });
      return;
    case 3: c.call(call_text("round_to_int32", number), [&] { rt::round_to_int32(number); }); return;
    case 4: {
      // The cast turns a negative draw into a large unsigned value, -1 into 4294967295, so offsets
      // and counts from the upper half of the range occur too.
      const auto offset = static_cast<std::uint32_t>(v.any_int());
      const auto count = static_cast<std::uint32_t>(v.any_int());
      c.call(call_text("check_index", offset, count), [&] { rt::check_index(offset, count); });
      return;
    }
    case 5: {
      const bool given = v.chance(50);
      c.call(call_text("random_single", number, given), [&] { rt::random_single(static_cast<float>(number), given); });
      return;
    }
    case 6: {
      // Kinds other than 1 and 3 prompt for a seed; no seed input is installed, so they are error 73.
      const int kind = v.mostly(0, 4);
      c.call(call_text("randomize_seed", number, kind), [&] { rt::randomize_seed(number, kind); });
      return;
    }
    case 7: c.call("timer_seconds()", [] { rt::timer_seconds(); }); return;
    case 8: c.call(call_text("timer_seconds", number), [&] { rt::timer_seconds(number); }); return;
    default:
      // ms_clock only; next_timer_change is the idle poll's own search, bounded by its caller,
      // and is exercised through timer_seconds.
      c.call("ms_clock()", [] { rt::ms_clock(); });
      return;
  }
}

// Makes one call on static storage or on block records. Marks and open records live in the
// context, so a release or a close acts on what earlier calls left behind, and the order of calls
// matters as much as their arguments.
void static_storage_call(fuzz_context& c) {
  hostile_values& v = c.values;
  std::vector<void*>& marks = c.static_marks;
  std::vector<rt::block_record*>& open_records = c.open_records;
  switch (v.between(0, 4)) {
    case 0: {
      // Sizes a program's variables and arrays can have, now and then beyond one block.
      const std::size_t bytes = static_cast<std::size_t>(v.chance(95) ? v.between(0, 65536) : v.between(0, 3 << 20));
      void* storage = nullptr;
      c.call(call_text("static_alloc", static_cast<long long>(bytes)), [&] { storage = rt::static_alloc(bytes); });
      std::memset(storage, 0xA5, bytes);  // the whole block must be ours
      return;
    }
    case 1:
      c.call("static_mark()", [&] { marks.push_back(rt::static_mark()); });
      // Keeps the newest 64 marks; the 65th pushes out the oldest, so the list does not grow with
      // the length of the run.
      if (marks.size() > 64) marks.erase(marks.begin());
      return;
    case 2: {
      // The test for an empty list has to come first: size() - 1 would wrap around on an empty
      // vector. A mark that has been released stays in the list, so it can be drawn again later.
      void* mark =
          marks.empty() || v.chance(10) ? nullptr : marks[static_cast<std::size_t>(v.between(0, marks.size() - 1))];
      c.call(call_text("static_release", mark == nullptr ? "null" : "mark"), [&] { rt::static_release(mark); });
      return;
    }
    case 3: {
      const std::int32_t kind = static_cast<std::int32_t>(v.between(1, 4));
      rt::block_record* record = nullptr;
      // The fields are filled inside the lambda because the record exists only once
      // block_record_open has returned. Only block_kind_owned gets a heap block; the other kinds
      // carry a null pointer in owned.
      c.call(call_text("block_record_open", kind), [&] {
        record = rt::block_record_open();
        record->kind = kind;
        record->owned = kind == rt::block_kind_owned ? std::malloc(64) : nullptr;
      });
      open_records.push_back(record);
      return;
    }
    default: {
      // Without an open record there is nothing to close, and the range below would wrap around,
      // so the case ends without a call.
      if (open_records.empty()) return;
      const std::size_t which = static_cast<std::size_t>(v.between(0, open_records.size() - 1));
      rt::block_record* record = open_records[which];
      // Taken out of the list before the close, so no later call draws a record that is already
      // closed. A second close happens only inside the same lambda, with no other call in between.
      open_records.erase(open_records.begin() + static_cast<std::ptrdiff_t>(which));
      const bool twice = v.chance(20);  // closing a closed record does nothing
      c.call(call_text("block_record_close", twice ? "twice" : "once"), [&] {
        rt::block_record_close(record);
        if (twice) rt::block_record_close(record);
      });
      return;
    }
  }
}

}  // namespace fuzz
