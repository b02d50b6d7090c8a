// Joining, cutting, comparing, searching and packing strings, and the rules of temporaries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/core/private/string_pools.h"
#include "support/string_support.h"

namespace {

// Runs the string operations on small inputs and compares the resulting text, the identity of the
// returned descriptor and the pending error number with fixed expectations. Many cases are
// repeated for a variable, a heap temporary and a literal, because the operand's kind decides
// whether an operation copies, works in place or returns its argument. The tests look at shared
// runtime state: the descriptor pool's free count, the bytes used on the heap, the list of
// temporaries and the pending error. Counts are therefore read before an operation and compared
// afterwards. A pending error stays set and makes later operations do nothing, so tests clear it
// before the next case that depends on it.
class StringOperationsTest : public StringTest {
 protected:
  // Descriptors given back to the pool so far.
  static std::size_t freed_descriptors() { return rt::strings::state.free_count; }
};

TEST_F(StringOperationsTest, ConcatJoinsAndFreesItsTemporaries) {
  rt::string_desc* a = temp("abc");
  rt::string_desc* b = lit("de");
  // Taken after both operands exist, so the difference below shows only what the join does. The
  // literal counts too: its descriptor is a temporary like the other, which makes the expected
  // rise two.
  const std::size_t freed = freed_descriptors();
  rt::string_desc* joined = rt::string_concat(a, b);
  EXPECT_EQ(text(joined), "abcde");
  EXPECT_EQ(joined->temporary, 1);
  EXPECT_EQ(freed_descriptors(), freed + 2);

  // A variable operand is neither freed nor changed.
  rt::string_desc* v = var("xy");
  // Only the right operand is a temporary here. The join must build "xyz" in other storage,
  // because v still has to hold its own two bytes afterwards.
  rt::string_desc* j2 = rt::string_concat(v, temp("z"));
  EXPECT_EQ(text(j2), "xyz");
  EXPECT_EQ(text(v), "xy");
  EXPECT_EQ(v->length, 2);
}

TEST_F(StringOperationsTest, AJoinLongerThanAStringCanBeIsError14) {
  // The lengths alone decide: nothing is read or allocated, so two literals that claim 1.5e9
  // bytes over a single byte are enough.
  const char byte = 'x';
  // Each length fits in a signed 32-bit integer, but their sum of 3,000,000,000 is above
  // 2,147,483,647. The join has to detect this before it forms a 32-bit length or touches the
  // operands' bytes, since only one byte really exists.
  rt::string_desc* left = rt::string_from_literal(&byte, 1'500'000'000);
  rt::string_desc* right = rt::string_from_literal(&byte, 1'500'000'000);
  const std::size_t heap_used = rt::strings::state.heap_used;
  // Failure yields the shared empty string and not a null pointer, so the result can still be used
  // as a string; the error number alone tells that the join failed.
  EXPECT_EQ(rt::string_concat(left, right), rt::nothing_string);
  EXPECT_EQ(rt::pending_error.load(), 14);
  EXPECT_EQ(rt::strings::state.heap_used, heap_used);
}

TEST_F(StringOperationsTest, LiteralsAreNeverWrittenOrCopied) {
  const char bytes[] = "fixed";
  rt::string_desc* l = rt::string_from_literal(bytes, 5);
  // The descriptor points straight at the caller's array, so that array must live as long as the
  // descriptor is used.
  EXPECT_EQ(l->data, reinterpret_cast<const std::uint8_t*>(bytes));
  EXPECT_EQ(l->read_only, 1);
  EXPECT_EQ(l->temporary, 1);
  EXPECT_EQ(rt::string_from_text(nullptr)->length, 0);
  // Assigning to a read-only descriptor raises error 5 and leaves the caller's bytes as they were.
  rt::string_assign(l, temp("other"));
  EXPECT_EQ(rt::pending_error.load(), 5);
  EXPECT_EQ(std::string(bytes), "fixed");
}

TEST_F(StringOperationsTest, ConcatWithAnEmptyOperandReturnsTheOtherItself) {
  rt::string_desc* a = temp("abc");
  rt::string_desc* empty = lit("");
  const std::size_t freed = freed_descriptors();
  // With nothing to join, the other operand comes back with its descriptor unchanged and neither
  // operand is freed. That is why a and empty can be passed again in the next calls.
  EXPECT_EQ(rt::string_concat(a, empty), a);
  EXPECT_EQ(rt::string_concat(empty, a), a);
  EXPECT_EQ(rt::string_concat(rt::nothing_string, a), a);
  EXPECT_EQ(freed_descriptors(), freed);  // nothing was freed
  // The same temporary on both sides is freed once.
  rt::string_desc* twice = rt::string_concat(a, a);
  EXPECT_EQ(text(twice), "abcabc");
  // Giving the descriptor back once per operand would raise the count by two and put the same
  // descriptor into the pool twice.
  EXPECT_EQ(freed_descriptors(), freed + 1);
}

struct cut_case {
  const char* name;
  // Positions count from 1. A start below 1 is allowed and uses up part of the length before the
  // first byte is reached.
  std::int32_t start;
  std::int32_t length;
  // When false, the length is ignored and the cut runs to the end of the string, so a 0 in that
  // field does not mean an empty result.
  bool given;
  const char* result;
};

TEST_F(StringOperationsTest, SubstringCases) {
  // The result is the part of the range from start to start + length - 1 that lies within
  // positions 1 to 5. From 0 with length 3 covers 0, 1 and 2 and gives "ab"; from -5 with length
  // 10 covers -5 to 4 and gives "abcd". The extreme rows guard the arithmetic: 2 plus the largest
  // length does not fit in 32 bits, while the lowest start plus the largest length is -1 and stays
  // before the string.
  const cut_case table[] = {
      {"from 0, length 3", 0, 3, true, "ab"},
      {"from 4 without length", 4, 0, false, "de"},
      {"from 6", 6, 2, true, ""},
      {"from 6 without length", 6, 0, false, ""},
      {"from 1, length 5", 1, 5, true, "abcde"},
      {"from 2, length 2", 2, 2, true, "bc"},
      {"from 3, length past the end", 3, 100, true, "cde"},
      {"from -5, length 10", -5, 10, true, "abcd"},
      {"length 0", 2, 0, true, ""},
      {"negative length", 2, -1, true, ""},
      {"from the lowest start", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
       true, ""},
      {"the largest length", 2, std::numeric_limits<std::int32_t>::max(), true, "bcde"},
      {"the largest start", std::numeric_limits<std::int32_t>::max(), 1, true, ""},
      {"from -3 without length", -3, 0, false, "abcde"},
  };
  for (const cut_case& row : table) {
    // A variable: a copy, the variable unchanged.
    rt::string_desc* v = var("abcde");
    rt::string_desc* from_var = rt::substring(v, row.start, row.length, row.given);
    EXPECT_EQ(text(from_var), row.result) << row.name;
    EXPECT_EQ(text(v), "abcde") << row.name;
    if (text(from_var) == "abcde") {
      EXPECT_EQ(from_var, v) << row.name;  // the whole string is the argument itself
    } else {
      EXPECT_NE(from_var, v) << row.name;
    }
    // A heap temporary: cut in its own bytes, the same descriptor returned.
    rt::string_desc* t = temp("abcde");
    // This holds for empty and whole results as well: a heap temporary is returned as itself
    // whatever the cut leaves.
    EXPECT_EQ(rt::substring(t, row.start, row.length, row.given), t) << row.name;
    EXPECT_EQ(text(t), row.result) << row.name;
    // A literal: never written; a copy.
    rt::string_desc* l = lit("abcde");
    EXPECT_EQ(text(rt::substring(l, row.start, row.length, row.given)), row.result) << row.name;
    // A conventional temporary: copied into a heap temporary.
    rt::string_desc* c = conventional_temp("abcde");
    rt::string_desc* from_c = rt::substring(c, row.start, row.length, row.given);
    EXPECT_EQ(text(from_c), row.result) << row.name;
    // Only a real cut has to land on the heap; for a result that is the whole string the pool is
    // left open.
    if (text(from_c) != "abcde") {
      EXPECT_EQ(from_c->in_conventional, 0) << row.name;
    }
  }
}

TEST_F(StringOperationsTest, LeftRightTrimAndCase) {
  using op = rt::string_desc* (*)(rt::string_desc*);
  // The lambdas capture nothing, so they convert to the same plain function pointer type as the
  // trim and case functions, and one loop can run them all. The characters next to the letter
  // ranges, such as ` and { around a to z, and bytes above 0x7F show that case changes touch ASCII
  // letters only.
  const struct {
    const char* name;
    op operation;
    const char* input;
    const char* result;
  } table[] = {
      {"left 2", [](rt::string_desc* s) { return rt::string_left(s, 2); }, "abcde", "ab"},
      {"left -1", [](rt::string_desc* s) { return rt::string_left(s, -1); }, "abcde", ""},
      {"left 9", [](rt::string_desc* s) { return rt::string_left(s, 9); }, "abcde", "abcde"},
      {"right 2", [](rt::string_desc* s) { return rt::string_right(s, 2); }, "abcde", "de"},
      {"right 0", [](rt::string_desc* s) { return rt::string_right(s, 0); }, "abcde", ""},
      {"right 5", [](rt::string_desc* s) { return rt::string_right(s, 5); }, "abcde", "abcde"},
      {"trim left", rt::string_trim_left, "  a b  ", "a b  "},
      {"trim left, tabs stay", rt::string_trim_left, "\t a", "\t a"},
      {"trim left, all spaces", rt::string_trim_left, "   ", ""},
      {"trim right", rt::string_trim_right, "  a b  ", "  a b"},
      {"trim right, all spaces", rt::string_trim_right, "   ", ""},
      {"upper", rt::string_upper, "aZz{`@[\x81 q", "AZZ{`@[\x81 Q"},
      {"lower", rt::string_lower, "AzZ{`@[\xC4 Q", "azz{`@[\xC4 q"},
  };
  for (const auto& row : table) {
    rt::string_desc* v = var(row.input);
    EXPECT_EQ(text(row.operation(v)), row.result) << row.name;
    EXPECT_EQ(text(v), row.input) << row.name;
    rt::string_desc* t = temp(row.input);
    EXPECT_EQ(row.operation(t), t) << row.name;  // a heap temporary changes in place
    EXPECT_EQ(text(t), row.result) << row.name;
    const char* bytes = row.input;
    rt::string_desc* l = lit(bytes);
    EXPECT_EQ(text(row.operation(l)), row.result) << row.name;
    EXPECT_EQ(std::string(bytes), row.input) << row.name;  // the literal's bytes are untouched
  }
  // The whole string from a left or right cut of a variable is the variable itself.
  rt::string_desc* v = var("abc");
  // A count equal to the length or above it, such as 7 for three bytes, needs no cut, so no copy
  // is made.
  EXPECT_EQ(rt::string_left(v, 3), v);
  EXPECT_EQ(rt::string_right(v, 7), v);
}

TEST_F(StringOperationsTest, CharacterSpacesAndFill) {
  rt::string_desc* zero = rt::char_to_string(0);
  ASSERT_EQ(zero->length, 1);
  EXPECT_EQ(zero->data[0], 0);
  EXPECT_EQ(text(rt::char_to_string(255)), "\xFF");
  // These are the nearest values on either side of the valid codes 0 to 255.
  for (int code : {256, -1}) {
    // Without this reset the second code would run with error 5 still pending, and the check could
    // pass on the error left by the first.
    rt::pending_error = 0;
    rt::string_desc* none = rt::char_to_string(code);
    EXPECT_EQ(rt::pending_error.load(), 5) << code;
    EXPECT_EQ(none->length, 0) << code;
    // The result is a temporary of its own, unlike rt::nothing_string, which is not marked
    // temporary.
    EXPECT_EQ(none->temporary, 1) << code;
  }
  rt::pending_error = 0;
  EXPECT_EQ(text(rt::string_spaces(3)), "   ");
  // A negative count means an empty string and raises no error, in contrast to a bad character
  // code, which raises error 5 below.
  EXPECT_EQ(text(rt::string_spaces(-3)), "");
  EXPECT_EQ(text(rt::string_fill(4, 'x')), "xxxx");
  EXPECT_EQ(text(rt::string_fill(-1, 'x')), "");
  // Only the first byte of the source string is used for filling, so "qrs" gives "qq". An empty
  // source has no such byte, which is why it raises error 5 further down.
  EXPECT_EQ(text(rt::string_fill(2, temp("qrs"))), "qq");
  EXPECT_EQ(rt::pending_error.load(), 0);
  EXPECT_EQ(text(rt::string_fill(2, 300)), "");
  EXPECT_EQ(rt::pending_error.load(), 5);
  rt::pending_error = 0;
  EXPECT_EQ(text(rt::string_fill(2, lit(""))), "");
  EXPECT_EQ(rt::pending_error.load(), 5);
}

TEST_F(StringOperationsTest, Comparisons) {
  const struct {
    const char* left;
    const char* right;
    // Bytes are compared as unsigned values, so 0x80 is above 0x7F; as signed values they would be
    // -128 and 127 and the order would flip. If one string is a prefix of the other, the shorter
    // one is less.
    int order;  // -1 less, 0 equal, 1 greater
  } table[] = {
      {"", "", 0},   {"", "a", -1},    {"", " ", -1},     {"abc", "ab", 1},    {"ab", "abc", -1}, {"abc", "abc", 0},
      {"a", "Z", 1}, {"Zzz", "a", -1}, {"abd", "abc", 1}, {"\x80", "\x7F", 1}, {"\xFF", "a", 1},
  };
  for (const auto& row : table) {
    rt::string_desc* l = rt::string_from_literal(row.left, static_cast<std::int32_t>(std::strlen(row.left)));
    rt::string_desc* r = rt::string_from_literal(row.right, static_cast<std::int32_t>(std::strlen(row.right)));
    const std::string where = std::string("'") + row.left + "' vs '" + row.right + "'";
    // The comparisons return -1 for true and 0 for false, so a caller must not test the result
    // against 1.
    EXPECT_EQ(rt::string_equal(l, r), row.order == 0 ? -1 : 0) << where;
    EXPECT_EQ(rt::string_not_equal(l, r), row.order != 0 ? -1 : 0) << where;
    EXPECT_EQ(rt::string_less(l, r), row.order < 0 ? -1 : 0) << where;
    EXPECT_EQ(rt::string_greater(l, r), row.order > 0 ? -1 : 0) << where;
    EXPECT_EQ(rt::string_less_equal(l, r), row.order <= 0 ? -1 : 0) << where;
    EXPECT_EQ(rt::string_greater_equal(l, r), row.order >= 0 ? -1 : 0) << where;
  }
  // Embedded zero bytes count as bytes.
  const char with_zero[] = {'a', 0, 'b'};
  const char with_zero_c[] = {'a', 0, 'c'};
  // The strings differ only in the third byte, so a comparison that stopped at the zero would call
  // them equal.
  EXPECT_EQ(rt::string_less(rt::string_from_literal(with_zero, 3), rt::string_from_literal(with_zero_c, 3)), -1);
  EXPECT_EQ(rt::string_greater(rt::string_from_literal(with_zero, 3), rt::string_from_literal(with_zero, 1)), -1);
  // Comparisons leave their temporaries alone.
  rt::string_desc* t = temp("abc");
  // Comparing does not consume its operands, unlike joining; whoever made the temporary still has
  // to release it.
  const std::size_t freed = freed_descriptors();
  rt::string_equal(t, t);
  EXPECT_EQ(freed_descriptors(), freed);
  EXPECT_EQ(text(t), "abc");
}

TEST_F(StringOperationsTest, Find) {
  const struct {
    const char* subject;
    const char* pattern;
    std::int32_t start;
    bool given;
    // Positions count from 1, and 0 means not found. The start itself is a possible match: "bc" in
    // "abc" is found from 2 but not from 3. For a pattern with bytes, a start below 1 searches
    // from the beginning, so "c" from -7 gives 3. An empty pattern matches at the start position
    // only if that lies within the string: 2 gives 2, while 0, -4 and 4 give 0.
    std::int32_t position;
  } table[] = {
      {"abcabc", "bc", 0, false, 2}, {"abcabc", "bc", 3, true, 5},
      {"abcabc", "bc", 6, true, 0},  {"abcabc", "x", 1, true, 0},
      {"", "a", 1, true, 0},         {"", "", 1, false, 0},
      {"abc", "", 2, true, 2},       {"abc", "", 0, true, 0},
      {"abc", "", -4, true, 0},      {"abc", "", 4, true, 0},
      {"abc", "a", 0, true, 1},      {"abc", "c", -7, true, 3},
      {"abc", "abcd", 1, true, 0},   {"abc", "bc", 2, true, 2},
      {"abc", "bc", 3, true, 0},     {"aaa", "aa", 2, true, 2},
      {"abc", "abc", 1, false, 1},   {"abc", "c", std::numeric_limits<std::int32_t>::max(), true, 0},
  };
  for (const auto& row : table) {
    EXPECT_EQ(rt::string_find(lit(row.subject), lit(row.pattern), row.start, row.given), row.position)
        << row.subject << " / " << row.pattern << " from " << row.start;
  }
}

TEST_F(StringOperationsTest, OverwriteCharCodeAndLength) {
  // The number of bytes replaced is the smallest of the given length, the source's length and the
  // bytes left from start. From 5 with length 9 and "XY" only one byte fits, giving "abcdX"; the
  // target never changes its length. A start just past the end or a length of 0 changes nothing
  // without an error, but a start of 0 or a negative length raises error 5.
  const struct {
    std::int32_t start;
    std::int32_t length;
    bool given;
    const char* source;
    const char* result;
    int error;
  } table[] = {
      {2, 0, false, "XY", "aXYde", 0}, {4, 0, false, "XYZ", "abcXY", 0}, {1, 1, true, "XYZ", "Xbcde", 0},
      {5, 9, true, "XY", "abcdX", 0},  {6, 0, false, "XY", "abcde", 0},  {2, 0, true, "XY", "abcde", 0},
      {2, 0, false, "", "abcde", 0},   {0, 0, false, "XY", "abcde", 5},  {2, -1, true, "XY", "abcde", 5},
  };
  for (const auto& row : table) {
    // Rows that expect error 5 would otherwise block the following rows, since an overwrite does
    // nothing while an error is pending.
    rt::pending_error = 0;
    rt::string_desc* v = var("abcde");
    rt::string_desc* source = temp(row.source);
    rt::string_overwrite(v, row.start, row.length, row.given, source);
    EXPECT_EQ(text(v), row.result) << row.start << " " << row.source;
    EXPECT_EQ(rt::pending_error.load(), row.error) << row.start << " " << row.source;
    EXPECT_EQ(text(source), row.source);  // not freed
  }
  rt::pending_error = 0;
  rt::string_desc* l = lit("abc");
  rt::string_overwrite(l, 1, 0, false, lit("X"));
  EXPECT_EQ(rt::pending_error.load(), 5);  // a literal is never written
  EXPECT_EQ(text(l), "abc");

  rt::pending_error = 0;
  // One literal serves several calls below, because reading a code or the length does not free it.
  rt::string_desc* s = lit("A\xFF");
  EXPECT_EQ(rt::string_char_code(s), 65);
  EXPECT_EQ(rt::string_char_code(s, 2, true), 255);
  EXPECT_EQ(rt::string_len(s), 2);
  EXPECT_EQ(rt::pending_error.load(), 0);
  // For a string of two bytes the valid positions are 1 and 2. The code 0 returned here is also
  // the code of a real zero byte, so only the pending error tells the two apart.
  for (std::int32_t position : {0, 3, -1}) {
    rt::pending_error = 0;
    EXPECT_EQ(rt::string_char_code(s, position, true), 0);
    EXPECT_EQ(rt::pending_error.load(), 5);
  }
  rt::pending_error = 0;
  EXPECT_EQ(rt::string_char_code(lit("")), 0);
  EXPECT_EQ(rt::pending_error.load(), 5);
}

TEST_F(StringOperationsTest, FixedLengthAssignment) {
  char bytes[4] = {'?', '?', '?', '?'};
  // The descriptor uses the caller's four bytes as its storage, with no terminating zero. The
  // array has to outlive the descriptor.
  rt::string_desc* fixed = rt::string_fixed(bytes, 4);
  // Plain assignment and the left form pad with spaces behind the text, the right form pads in
  // front of it. A source that is too long keeps its first bytes in all three: "abcdef" becomes
  // "abcd" even when aligned right.
  const struct {
    const char* source;
    const char* assign;
    const char* left;
    const char* right;
  } table[] = {
      {"ab", "ab  ", "ab  ", "  ab"},
      {"abcdef", "abcd", "abcd", "abcd"},
      {"wxyz", "wxyz", "wxyz", "wxyz"},
      {"", "    ", "    ", "    "},
  };
  // Each assignment fills all four bytes, so nothing of an earlier, longer value shows through a
  // shorter one.
  for (const auto& row : table) {
    EXPECT_EQ(text(rt::string_assign(fixed, temp(row.source))), row.assign) << row.source;
    EXPECT_EQ(text(rt::assign_fixed_left(fixed, lit(row.source))), row.left) << row.source;
    EXPECT_EQ(text(rt::assign_fixed_right(fixed, var(row.source))), row.right) << row.source;
    EXPECT_EQ(fixed->length, 4);
    EXPECT_EQ(fixed->data, reinterpret_cast<std::uint8_t*>(bytes));
  }
  // Freeing a fixed-length string gives back its descriptor, not the caller's bytes.
  rt::string_free(fixed);
  // The four spaces are what the table's last row, the empty source, left in the array.
  EXPECT_EQ(std::string(bytes, 4), "    ");

  // Into an ordinary variable the same operations keep its length.
  rt::string_desc* v = var("12345");
  // The variable keeps its five bytes, so two bytes of text get three spaces in front.
  EXPECT_EQ(text(rt::assign_fixed_right(v, lit("ab"))), "   ab");
}

TEST_F(StringOperationsTest, NumbersPackedIntoStrings) {
  // Numbers are stored with the lowest byte first: -2 is 0xFFFE and becomes FE FF. The expected
  // strings are built with an explicit length because some contain zero bytes, which would end a
  // plain C string early.
  EXPECT_EQ(text(rt::pack_int16(-2)), std::string("\xFE\xFF", 2));
  EXPECT_EQ(text(rt::pack_uint32(0x01020304)), std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(text(rt::pack_single(1.0f)), std::string("\x00\x00\x80\x3F", 4));
  EXPECT_EQ(rt::pack_double(0.0)->length, 8);
  // The bit count is rounded up to whole bytes, so 9 bits take two: FF and 01. Bits above the
  // count are masked off, which is why 0xFFFF packed as 3 bits gives 07.
  EXPECT_EQ(text(rt::pack_bits(0x1FF, 9)), std::string("\xFF\x01", 2));
  EXPECT_EQ(text(rt::pack_bits(0xFFFF, 3)), std::string("\x07", 1));

  EXPECT_EQ(rt::unpack_int8(rt::pack_int8(-100)), -100);
  EXPECT_EQ(rt::unpack_uint8(rt::pack_uint8(200)), 200);
  EXPECT_EQ(rt::unpack_int16(rt::pack_int16(-12345)), -12345);
  EXPECT_EQ(rt::unpack_uint16(rt::pack_uint16(54321)), 54321);
  EXPECT_EQ(rt::unpack_int32(rt::pack_int32(-123456789)), -123456789);
  EXPECT_EQ(rt::unpack_int64(rt::pack_int64(-1234567890123456789)), -1234567890123456789);
  EXPECT_EQ(rt::unpack_uint64(rt::pack_uint64(18446744073709551615u)), 18446744073709551615u);
  EXPECT_EQ(rt::unpack_single(rt::pack_single(-0.1f)), -0.1f);
  EXPECT_EQ(rt::unpack_double(rt::pack_double(1e300)), 1e300);
  // Twelve bits need both bytes, and the upper four bits of the second are dropped.
  EXPECT_EQ(rt::unpack_bits(lit("\xFF\xFF"), 12), 0xFFFu);
  // Reading uses the first bytes of a longer string.
  EXPECT_EQ(rt::unpack_uint16(lit("\x01\x02\x03")), 0x0201);
  // Checked here because a failed read returns 0 and sets the error; this shows that none of the
  // calls above failed.
  EXPECT_EQ(rt::pending_error.load(), 0);

  const struct {
    const char* name;
    // Each row compares its own result type inside the function and returns a bool, so reads of
    // different types fit in one table.
    bool (*read)();
  } too_short[] = {
      {"int16 from 1 byte", [] { return rt::unpack_int16(rt::string_from_literal("x", 1)) == 0; }},
      {"double from 7 bytes", [] { return rt::unpack_double(rt::string_from_literal("1234567", 7)) == 0.0; }},
      {"int32 from empty", [] { return rt::unpack_int32(rt::nothing_string) == 0; }},
      {"17 bits from 2 bytes", [] { return rt::unpack_bits(rt::string_from_literal("ab", 2), 17) == 0; }},
      {"0 bits", [] { return rt::unpack_bits(rt::string_from_literal("ab", 2), 0) == 0; }},
      {"65 bits", [] { return rt::pack_bits(1, 65)->length == 0; }},
  };
  for (const auto& row : too_short) {
    // Needed for each row, or error 5 from the row before would satisfy the check even if this row
    // raised nothing.
    rt::pending_error = 0;
    EXPECT_TRUE(row.read()) << row.name;
    EXPECT_EQ(rt::pending_error.load(), 5) << row.name;
  }
}

TEST_F(StringOperationsTest, NothingHappensWhileAnErrorIsPending) {
  rt::string_desc* v = var("abc");
  rt::string_desc* t = temp("xyz");
  // The strings are made first, because making one from text yields the empty string once an error
  // is pending. The number differs from 5 on purpose of the check at the end: a call such as
  // char_to_string(300), which would normally raise 5, must not replace the first error.
  rt::pending_error = 9;
  EXPECT_EQ(rt::string_assign(v, t), v);
  EXPECT_EQ(text(v), "abc");
  EXPECT_EQ(rt::string_concat(v, v), rt::nothing_string);
  EXPECT_EQ(rt::substring(t, 2, 1, true), rt::nothing_string);
  EXPECT_EQ(text(t), "xyz");
  EXPECT_EQ(rt::string_upper(t), rt::nothing_string);
  EXPECT_EQ(rt::string_from_text("q"), rt::nothing_string);
  EXPECT_EQ(rt::char_to_string(300), rt::nothing_string);
  // Even a string compared with itself gives 0 now, so a false result means nothing until the
  // pending error has been looked at.
  EXPECT_EQ(rt::string_equal(v, v), 0);
  EXPECT_EQ(rt::string_len(v), 0);
  EXPECT_EQ(rt::string_find(v, v), 0);
  rt::string_overwrite(v, 1, 0, false, t);
  EXPECT_EQ(text(v), "abc");
  EXPECT_EQ(rt::pending_error.load(), 9);
  // Making and releasing still work, so the statement's storage stays balanced.
  const std::int32_t mark = rt::temporaries_mark();
  // Creating a temporary registers it and raises the mark by one even now, so a release back to
  // the earlier mark finds it and frees it.
  rt::string_desc* made = rt::string_new(2, true);
  EXPECT_EQ(rt::temporaries_mark(), mark + 1);
  rt::release_temporaries(mark);
  EXPECT_EQ(made->length, -1);  // freed
}

TEST_F(StringOperationsTest, ReleasingTemporaries) {
  const std::int32_t start = rt::temporaries_mark();
  // The mark is the index the next temporary will get, so an empty list gives 1 and the three
  // strings below bring it to 4. Releasing to a mark frees the temporaries at that index and
  // above.
  EXPECT_EQ(start, 1);  // slot 0 is never used
  rt::string_desc* a = temp("a");
  rt::string_desc* b = temp("b");
  rt::string_desc* c = temp("c");
  EXPECT_EQ(a->temporary_index, 1);
  EXPECT_EQ(c->temporary_index, 3);
  // A mark at or above the count does nothing.
  rt::release_temporaries(4);
  rt::release_temporaries(100);
  EXPECT_EQ(rt::temporaries_mark(), 4);
  EXPECT_EQ(text(c), "c");
  // Consuming the top temporary leaves a hole that is dropped at once; one below stays a hole.
  rt::string_free(b);
  EXPECT_EQ(rt::temporaries_mark(), 4);
  rt::string_free(c);
  EXPECT_EQ(rt::temporaries_mark(), 2);  // c's slot and b's hole below it are gone
  rt::string_desc* d = temp("d");
  rt::string_desc* e = temp("e");
  // d and e sit in slots 2 and 3. Freeing from the top down leaves no holes: the mark goes from 4
  // to 3 and then to 2.
  rt::string_free(e);
  rt::string_free(d);
  EXPECT_EQ(rt::temporaries_mark(), 2);
  rt::release_temporaries(start);
  EXPECT_EQ(rt::temporaries_mark(), 1);
  EXPECT_EQ(a->length, -1);

  // A hole at the top is skipped by release; a string registered later is released too.
  rt::string_desc* f = temp("f");
  rt::string_desc* g = temp("g");
  rt::string_desc* h = temp("h");
  rt::string_desc* v = var("v");
  // A variable is not in the list until this call gives it the next slot, here 4 after f, g and h
  // in 1 to 3.
  rt::string_make_temporary(v);
  rt::string_make_temporary(v);  // registered once only
  EXPECT_EQ(rt::temporaries_mark(), 5);
  rt::string_free(g);
  // Slots 4 and 3 are freed, the hole that g left in slot 2 is passed over, and f in slot 1
  // survives because it lies below the mark.
  rt::release_temporaries(2);
  EXPECT_EQ(rt::temporaries_mark(), 2);
  EXPECT_EQ(text(f), "f");
  EXPECT_EQ(h->length, -1);
  EXPECT_EQ(v->length, -1);
}

TEST_F(StringOperationsTest, FreeingTwiceAndFreeingTheFixedStringsDoNothing) {
  rt::string_desc* a = var("abc");
  rt::string_free(a);
  const std::size_t freed = freed_descriptors();
  // If this put the descriptor into the pool again, two later strings could be handed the same
  // one; the last check of this test looks for that.
  rt::string_free(a);
  EXPECT_EQ(freed_descriptors(), freed);
  // These strings are shared, and failing operations return rt::nothing_string as their result, so
  // code that frees whatever it was given must not be able to destroy them.
  rt::string_free(rt::nothing_string);
  rt::string_free(rt::one_space_string);
  EXPECT_EQ(freed_descriptors(), freed);
  EXPECT_EQ(text(rt::one_space_string), " ");
  // Two new strings get two different descriptors.
  EXPECT_NE(rt::string_new(0, false), rt::string_new(0, false));
}

}  // namespace
