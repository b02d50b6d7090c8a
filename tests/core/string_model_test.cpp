// A randomised model test of the string pools: long random sequences of statements that make,
// assign (growing and shrinking, from temporaries and variables), join, cut, overwrite, free and
// release strings in both pools, inside nested procedure-like scopes, checked against plain
// std::string values after every statement, together with the pools' own invariants. The sizes
// are chosen so that heap compaction, heap growth, relocation and conventional compaction all
// happen many times.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/private/string_pools.h"
#include "runtime/core/static_storage.h"
#include "support/string_support.h"

namespace {

using rt::string_desc;
using rt::strings::state;

// Bytes the literals of the test program point into (every byte value occurs).
const std::string& literal_bytes() {
  // Built once and never changed, so pointers into it stay valid for the whole run. As 37 is odd,
  // 256 consecutive values of i * 37 reach every byte value, and i / 256 shifts each further row
  // by one. The spaces at every seventh place give the trimming operations something to cut.
  static const std::string bytes = [] {
    std::string b(4096, '\0');
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>((i * 37 + i / 256) & 0xFF);
    for (std::size_t i = 0; i < b.size(); i += 7) b[i] = ' ';
    return b;
  }();
  return bytes;
}

// A result under test beside the bytes it should hold. The descriptor may be a temporary, good
// only until the statement releases it, or a variable's own descriptor, so the model is a separate
// copy.
struct value {
  string_desc* s;
  std::string model;
};

// For a fixed variable the size of the model is also its width: assignments pad or cut to that
// size, so it never changes.
struct variable {
  string_desc* s = nullptr;
  std::string model;
  bool fixed = false;
};

class StringModel {
 public:
  // The seed settles every later choice, so a failing seed can be run again with the same standard
  // library and gives the same statements.
  explicit StringModel(unsigned seed) : random_(seed) {}

  // One run: the module's variables, then many procedure calls, some nested.
  void run(int calls) {
    rt::init_strings();
    rt::init_static_storage();
    // Even numbers go to the conventional pool and odd ones to the heap, six of each.
    for (int i = 0; i < 12; ++i) module_.push_back(make_variable(i % 2 == 0));
    module_.push_back(make_fixed(16));
    module_.push_back(make_fixed(1));
    // An ASSERT in a helper only returns from that helper, so the loops ask HasFailure themselves;
    // going on after a mismatch would only repeat it.
    for (int call = 0; call < calls && !::testing::Test::HasFailure(); ++call) procedure(0);
    for (variable& v : module_) rt::string_free(v.s);
    check_pools();
    report();
    // The sequence must have exercised what it is meant to test.
    EXPECT_GT(state.heap_compactions, 20u);
    EXPECT_GT(state.heap_growths, 0u);
    EXPECT_GT(state.conventional_compactions, 3u);
  }

 private:
  void report() const {
    std::printf(
        "%d statements: %llu heap compactions, %llu heap growths (to %zu bytes), %llu conventional compactions\n",
        statements_, static_cast<unsigned long long>(state.heap_compactions),
        static_cast<unsigned long long>(state.heap_growths), state.heap_size,
        static_cast<unsigned long long>(state.conventional_compactions));
  }

  // Gives 0 to n - 1, so n must be at least 1; callers that pick from a list need it to be
  // non-empty.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  int range(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(int percent) { return pick(100) < percent; }

  variable make_variable(bool conventional) {
    variable v;
    v.s = conventional ? rt::string_new_conventional(0, false) : rt::string_new(0, false);
    return v;
  }

  // The bytes come from static storage and start as spaces, as the model does. For a local
  // variable they are given back by the static_release in procedure, so the string must be freed
  // before that.
  variable make_fixed(std::int32_t length) {
    variable v;
    void* bytes = rt::static_alloc(static_cast<std::size_t>(length));
    std::memset(bytes, ' ', static_cast<std::size_t>(length));
    v.s = rt::string_fixed(bytes, length);
    v.model.assign(static_cast<std::size_t>(length), ' ');
    v.fixed = true;
    return v;
  }

  // A variable of the current scope or of the module.
  variable& any_variable() {
    // One draw covers both lists, module variables first. With 14 module variables and 3 locals,
    // index 15 means locals_[1].
    const std::size_t total = module_.size() + locals_.size();
    std::size_t index = static_cast<std::size_t>(pick(static_cast<int>(total)));
    return index < module_.size() ? module_[index] : locals_[index - module_.size()];
  }

  int length_limit(bool conventional) { return conventional ? 400 : (chance(10) ? 60'000 : 900); }

  std::string random_bytes(int length) {
    std::string bytes(static_cast<std::size_t>(length), '\0');
    // One byte in five is forced to a space so that trimming often has work; the others take any
    // value, zero included.
    for (char& c : bytes) c = static_cast<char>(chance(20) ? ' ' : pick(256));
    return bytes;
  }

  // An expression: a literal, a variable, a fresh temporary in either pool, or an operation on
  // sub-expressions. `small` keeps results short enough for the conventional pool.
  value expression(int depth, bool small) {
    // At depth 0 only the first seven kinds can be drawn, and none of them recurses. Each operand
    // is built with depth - 1, so the recursion ends.
    const int kinds = depth > 0 ? 15 : 7;
    switch (pick(kinds)) {
      case 0: {
        const int length = range(0, small ? 60 : 300);
        // The offset stays below 4096 - length, so the literal ends inside the table even at the
        // greatest length of 300.
        const int offset = pick(static_cast<int>(literal_bytes().size()) - length);
        const char* bytes = literal_bytes().data() + offset;
        return {rt::string_from_literal(bytes, length), std::string(bytes, static_cast<std::size_t>(length))};
      }
      case 1: {
        variable& v = any_variable();
        // A long heap variable would not suit a conventional target, so the empty string stands in
        // for it.
        if (small && v.model.size() > 400) return {rt::nothing_string, ""};
        return {v.s, v.model};
      }
      case 2: {
        const int code = pick(256);
        return {rt::char_to_string(code), std::string(1, static_cast<char>(code))};
      }
      case 3: {
        const int count = range(-3, small ? 40 : 200);
        return {rt::string_spaces(count), std::string(static_cast<std::size_t>(std::max(count, 0)), ' ')};
      }
      case 4: {
        if (small && chance(70)) return conventional_temporary();
        const std::string bytes = random_bytes(range(0, small ? 200 : length_limit(false)));
        string_desc* t = rt::string_new(static_cast<std::int32_t>(bytes.size()), true);
        if (!bytes.empty()) std::memcpy(t->data, bytes.data(), bytes.size());
        return {t, bytes};
      }
      case 5: return conventional_temporary();
      case 6: return {rt::one_space_string, " "};
      case 7:
      case 8: {
        // The operands are built in separate statements because the order in which function
        // arguments are evaluated is unspecified, and a different order would change the random
        // sequence. The left result must also survive all the allocations made for the right one.
        value left = expression(depth - 1, small);
        value right = expression(depth - 1, small);
        // Two short operands can still add up to too much: 250 and 200 bytes give 450, so the
        // first 10 bytes of the left one are used instead.
        if (small && left.model.size() + right.model.size() > 400) {
          return {rt::string_left(left.s, 10), left.model.substr(0, 10)};  // right is released later
        }
        return {rt::string_concat(left.s, right.s), left.model + right.model};
      }
      case 9: {
        value v = expression(depth - 1, small);
        const bool given = chance(70);
        const int length = range(-5, 300);
        // The start runs from before the first character to past the last, so the clipping at both
        // ends is tested.
        const int start = range(-5, static_cast<int>(v.model.size()) + 5);
        return {rt::substring(v.s, start, length, given), cut(v.model, start, length, given)};
      }
      case 10: {
        value v = expression(depth - 1, small);
        const int count = range(-2, static_cast<int>(v.model.size()) + 2);
        // The count may be negative or too large. For a 6-byte string, 8 keeps 6 bytes and -1
        // keeps none.
        const std::size_t kept = static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(v.model.size())));
        if (chance(50)) return {rt::string_left(v.s, count), v.model.substr(0, kept)};
        return {rt::string_right(v.s, count), v.model.substr(v.model.size() - kept)};
      }
      case 11: {
        value v = expression(depth - 1, small);
        std::string m = v.model;
        if (chance(50)) {
          // For an empty or all-space string the search gives npos, which min turns into the full
          // size, so everything is erased.
          m.erase(0, std::min(m.find_first_not_of(' '), m.size()));
          return {rt::string_trim_left(v.s), m};
        }
        const std::size_t last = m.find_last_not_of(' ');
        m.erase(last == std::string::npos ? 0 : last + 1);
        return {rt::string_trim_right(v.s), m};
      }
      case 12: {
        value v = expression(depth - 1, small);
        std::string m = v.model;
        const bool upper = chance(50);
        for (char& c : m) {
          if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
          if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        }
        return {upper ? rt::string_upper(v.s) : rt::string_lower(v.s), m};
      }
      case 13: {
        // A fill can reach 400,000 bytes, far above the small limit, so a short simple value is
        // made instead.
        if (small) return expression(0, small);
        const int count = chance(10) ? range(100'000, 400'000) : range(0, 2000);
        const int code = pick(256);
        return {rt::string_fill(count, code), std::string(static_cast<std::size_t>(count), static_cast<char>(code))};
      }
      default: {
        value v = expression(depth - 1, small);
        // An intermediate result checked on its own, so that a fault shows where it arose.
        if (rt::string_view_of(v.s) != v.model) v.model = "<expression did not match>";
        return v;
      }
    }
  }

  value conventional_temporary() {
    const std::string bytes = random_bytes(range(0, 300));
    string_desc* t = rt::string_new_conventional(static_cast<std::int32_t>(bytes.size()), true);
    if (!bytes.empty()) std::memcpy(t->data, bytes.data(), bytes.size());
    return {t, bytes};
  }

  // The expected substring, with positions counted from 1. A start at or below 0 uses up part of a
  // given length: for "hello", start -2 and length 5 leave 5 - 3 = 2 characters, "he". Without a
  // given length the result runs to the end of the string. A start past the end gives an empty
  // result.
  static std::string cut(const std::string& s, std::int64_t start, std::int64_t length, bool given) {
    const auto size = static_cast<std::int64_t>(s.size());
    if (!given) length = size - (start <= 0 ? 1 : start) + 1;
    if (start <= 0) {
      if (given) length += start - 1;
      start = 1;
    }
    if (length <= 0 || start > size) return "";
    length = std::min(length, size - start + 1);
    return s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
  }

  // The first width bytes are kept for either alignment; only the side of the padding differs. At
  // width 5, "abc" becomes "abc  " or "  abc", and "abcdefg" becomes "abcde" both ways.
  static std::string fixed_value(const std::string& source, std::size_t width, bool at_right) {
    std::string kept = source.substr(0, std::min(source.size(), width));
    const std::string padding(width - kept.size(), ' ');
    return at_right ? padding + kept : kept + padding;
  }

  void statement() {
    // Taken before any expression is built, so that the release at the end covers every temporary
    // of this statement.
    const std::int32_t mark = rt::temporaries_mark();
    ++statements_;
    variable& target = any_variable();
    const bool small = target.s->in_conventional != 0;
    // Plain assignment has three of the eleven numbers and so comes up most often; 10 falls to the
    // default, a nested call. A break inside a case still leads to the release and the checks
    // below.
    switch (pick(11)) {
      case 0:
      case 1:
      case 2: {
        value v = expression(3, small);
        rt::string_assign(target.s, v.s);
        target.model = target.fixed ? fixed_value(v.model, target.model.size(), false) : v.model;
        break;
      }
      case 3: {
        // The source can be the target itself, which must then keep its value.
        variable& source = any_variable();
        if (small && source.model.size() > 400) break;
        rt::string_assign(target.s, source.s);
        target.model = target.fixed ? fixed_value(source.model, target.model.size(), false) : source.model;
        break;
      }
      case 4: {
        value v = expression(2, small);
        const bool at_right = chance(50);
        if (at_right) {
          rt::assign_fixed_right(target.s, v.s);
        } else {
          rt::assign_fixed_left(target.s, v.s);
        }
        // The target's present length is the width here even when it is not a fixed variable, so
        // this kind of assignment never changes a length.
        target.model = fixed_value(v.model, target.model.size(), at_right);
        break;
      }
      case 5: {
        value v = expression(2, small);
        // The start can lie up to two places past the end, where the target must stay as it was.
        const int start = range(1, static_cast<int>(target.model.size()) + 2);
        const bool given = chance(50);
        const int length = range(0, 50);
        rt::string_overwrite(target.s, start, length, given, v.s);
        if (start <= static_cast<int>(target.model.size())) {
          // The count is the least of the source size, the room from start on and the given
          // length. With a 10-byte target, start 8 and 6 source bytes the room is 3, and a given
          // length of 2 cuts that to 2. The source may be the target itself, so the replacement
          // comes from the copied model.
          std::size_t count = std::min(v.model.size(), target.model.size() - static_cast<std::size_t>(start) + 1);
          if (given) count = std::min(count, static_cast<std::size_t>(length));
          target.model.replace(static_cast<std::size_t>(start) - 1, count, v.model.substr(0, count));
        }
        break;
      }
      case 6: {
        value left = expression(2, false);
        value right = expression(2, false);
        const int expected = left.model < right.model ? -1 : 0;
        // The operands are checked first, so that a damaged string is not taken for a wrong
        // comparison. The comparisons answer -1 for true and 0 for false.
        ASSERT_TRUE(rt::string_view_of(left.s) == left.model);
        ASSERT_TRUE(rt::string_view_of(right.s) == right.model);
        // std::string compares char as unsigned through char_traits<char>::lt on this platform.
        ASSERT_EQ(rt::string_less(left.s, right.s), expected);
        ASSERT_EQ(rt::string_equal(left.s, right.s), left.model == right.model ? -1 : 0);
        if (!right.model.empty() && left.model.size() < 5000) {
          const std::size_t found = left.model.find(right.model);
          // The runtime's position counts from 1 and 0 means not found: "ca" in "abcabc" is at
          // index 2 for std::string and at 3 here.
          ASSERT_EQ(rt::string_find(left.s, right.s), found == std::string::npos ? 0 : static_cast<int>(found) + 1);
        }
        break;
      }
      case 7: {
        // Free a local variable and make it again, maybe in the other pool.
        if (locals_.empty() || target.fixed) break;
        variable& local = locals_[static_cast<std::size_t>(pick(static_cast<int>(locals_.size())))];
        if (local.fixed) break;
        rt::string_free(local.s);
        // The new variable starts empty in both the runtime and the model, and its pool is drawn
        // afresh.
        local = make_variable(chance(40));
        break;
      }
      case 8:
        // Stray temporaries that only the end of the statement releases.
        for (int i = pick(4); i > 0; --i) expression(2, small);
        break;
      case 9: {
        // A large value into a heap variable: the heap fills, is compacted and grows.
        if (small || target.fixed || !chance(30)) break;
        const int count = range(50'000, 300'000);
        const int code = pick(256);
        rt::string_assign(target.s, rt::string_fill(count, code));
        target.model.assign(static_cast<std::size_t>(count), static_cast<char>(code));
        break;
      }
      default:
        if (!locals_.empty() || chance(30)) procedure(depth_ + 1);
        break;
    }
    // Released before the checks, so that check_variables also shows that dropping temporaries,
    // including those whose values were assigned, left the variables whole.
    rt::release_temporaries(mark);
    ASSERT_EQ(rt::temporaries_mark(), mark);
    check_variables();
    check_pools();
  }

  // Plays one procedure call: marks are taken first, then locals are made, used and freed, and the
  // marks are restored last. The caller's locals are set aside meanwhile, so nested statements
  // cannot pick them, but their strings stay in the pools and may be moved by compaction. The
  // caller's next check_variables shows whether they survived.
  void procedure(int depth) {
    if (depth > 3) return;
    const int saved_depth = depth_;
    depth_ = depth;
    const std::uint32_t top = rt::conventional_top_mark();
    void* storage = rt::static_mark();
    std::vector<variable> outer = std::move(locals_);
    // A moved-from vector has no specified content, so it is cleared before the new locals go in.
    locals_.clear();
    for (int i = pick(5); i > 0; --i) locals_.push_back(make_variable(chance(30)));
    if (chance(20)) locals_.push_back(make_fixed(range(1, 40)));
    for (int i = range(5, 40); i > 0 && !::testing::Test::HasFailure(); --i) statement();
    // The strings go before the storage and the top mark are wound back, since fixed strings still
    // point into that storage.
    for (variable& v : locals_) rt::string_free(v.s);
    locals_ = std::move(outer);
    rt::static_release(storage);
    rt::restore_conventional_top_mark(top);
    EXPECT_EQ(rt::conventional_top_mark(), top);
    depth_ = saved_depth;
  }

  void check_variables() {
    for (const variable& v : module_) ASSERT_TRUE(rt::string_view_of(v.s) == v.model);
    for (const variable& v : locals_) ASSERT_TRUE(rt::string_view_of(v.s) == v.model);
  }

  // The pools' invariants: listed strings in ascending, non-overlapping order inside their pool
  // and below its used mark, list indexes right, entries right, temporaries consistent.
  void check_pools() {
    // Here end is the end of the last string seen. Requiring each next string to start at or after
    // it proves both ascending order and no overlap in one pass; empty slots are skipped.
    const std::uint8_t* end = state.heap;
    for (std::int32_t i = 0; i < state.heap_list.count; ++i) {
      const string_desc* s = state.heap_list.slots[i];
      if (s == nullptr) continue;
      ASSERT_EQ(s->list_index, i);
      ASSERT_EQ(s->in_conventional, 0);
      ASSERT_GE(s->data, end);
      end = s->data + s->length;
    }
    ASSERT_LE(end, state.heap + state.heap_used);
    ASSERT_LE(state.heap_used, state.heap_size);

    std::uint8_t* pool = rt::strings::conventional_pool();
    end = pool + 256;
    for (std::int32_t i = 0; i < state.conventional_list.count; ++i) {
      const string_desc* s = state.conventional_list.slots[i];
      if (s == nullptr) continue;
      ASSERT_EQ(s->list_index, i);
      ASSERT_EQ(s->in_conventional, 1);
      ASSERT_GE(s->data, end);
      end = s->data + s->length;
      if (s->conventional_entry != nullptr) {
        // An entry holds two 16-bit numbers, low byte first: the length, then the offset of the
        // bytes from the pool's start. A length of 300 is stored as 0x2C, 0x01, and 0x2C + 0x01 *
        // 256 = 300. Code that moves or resizes a string must keep its entry in step.
        const std::uint8_t* e = s->conventional_entry;
        ASSERT_EQ(e[0] | (e[1] << 8), s->length);
        ASSERT_EQ(e[2] | (e[3] << 8), s->data - pool);
        ASSERT_GE(s->conventional_entry_offset, state.conventional_top);
      }
    }
    ASSERT_LE(end, pool + state.conventional_used);
    // String bytes lie below the used mark and entries at or above the top mark, so this order
    // keeps the two from running into each other.
    ASSERT_LE(state.conventional_used, state.conventional_top);

    for (std::int32_t i = 1; i < state.temporaries.count; ++i) {
      const string_desc* s = state.temporaries.slots[i];
      if (s == nullptr) continue;
      ASSERT_EQ(s->temporary, 1);
      ASSERT_EQ(s->temporary_index, i);
    }
  }

  // The one source of every choice: adding or removing a single draw changes all the statements
  // after it for a given seed.
  std::mt19937 random_;
  std::vector<variable> module_;
  // Holds the locals of the innermost running procedure only; those of its callers wait in the
  // outer variable of each procedure call.
  std::vector<variable> locals_;
  int depth_ = 0;
  int statements_ = 0;
};

// StringTest already supplies the test base class, so only the parameter interface is added.
class StringModelTest : public StringTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(StringModelTest, RandomStatementsKeepEveryValueAndThePoolsIntact) {
  StringModel model(GetParam());
  model.run(70);
}

INSTANTIATE_TEST_SUITE_P(Seeds, StringModelTest, ::testing::Values(1u, 2u, 20261215u));

}  // namespace
