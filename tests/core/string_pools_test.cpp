// The pools behind the strings: where bytes go, hand-overs, in-place growth, compaction, growth,
// list growth and the critical errors of a full conventional pool.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "runtime/core/private/string_pools.h"
#include "support/string_support.h"

namespace {

using StringPoolsTest = StringTest;
using rt::strings::state;

std::size_t heap_offset(const rt::string_desc* s) { return static_cast<std::size_t>(s->data - state.heap); }
std::uint32_t pool_offset(const rt::string_desc* s) {
  return static_cast<std::uint32_t>(s->data - rt::strings::conventional_pool());
}
// The conventional entry of a string: length and offset, little-endian.
std::pair<int, int> entry_of(const rt::string_desc* s) {
  const std::uint8_t* e = s->conventional_entry;
  return {e[0] | (e[1] << 8), e[2] | (e[3] << 8)};
}

TEST_F(StringPoolsTest, StartUpMakesTheFixedConventionalStrings) {
  ASSERT_NE(rt::nothing_string, nullptr);
  EXPECT_EQ(rt::nothing_string->length, 0);
  EXPECT_EQ(rt::nothing_string->in_conventional, 1);
  EXPECT_EQ(rt::nothing_string->temporary, 0);
  EXPECT_EQ(pool_offset(rt::nothing_string), 256u);
  EXPECT_EQ(rt::nothing_string->conventional_entry_offset, 65524);
  EXPECT_EQ(entry_of(rt::nothing_string), std::make_pair(0, 256));
  EXPECT_EQ(text(rt::one_space_string), " ");
  EXPECT_EQ(pool_offset(rt::one_space_string), 256u);
  EXPECT_EQ(entry_of(rt::one_space_string), std::make_pair(1, 256));
  EXPECT_EQ(state.conventional_used, 257u);
  EXPECT_EQ(rt::conventional_top_mark(), 65520u);
  // The entry bytes are in conventional_memory, at 1,280 + the entry offset.
  EXPECT_EQ(rt::conventional_memory[1280 + 65520], 1);
  EXPECT_EQ(rt::conventional_memory[1280 + 65520 + 2], 0);
  EXPECT_EQ(rt::conventional_memory[1280 + 65520 + 3], 1);
  EXPECT_EQ(state.heap_used, 0u);
  EXPECT_EQ(state.heap_size, 1'048'576u);
}

TEST_F(StringPoolsTest, HeapStringsHave32SpareBytesAndFreeingTheLastDropsHoles) {
  rt::string_desc* a = rt::string_new(10, false);
  rt::string_desc* b = rt::string_new(5, false);
  rt::string_desc* c = rt::string_new(0, false);
  EXPECT_EQ(heap_offset(a), 0u);
  EXPECT_EQ(heap_offset(b), 42u);
  EXPECT_EQ(heap_offset(c), 79u);
  EXPECT_EQ(state.heap_used, 111u);
  EXPECT_EQ(state.heap_list.count, 3);
  rt::string_free(b);
  EXPECT_EQ(state.heap_list.count, 3);  // a hole in the middle stays
  rt::string_free(c);
  EXPECT_EQ(state.heap_list.count, 1);  // the last one and the hole before it go
  EXPECT_EQ(state.heap_used, 42u);      // 32 bytes past the end of a
  rt::string_free(a);
  EXPECT_EQ(state.heap_used, 0u);
}

TEST_F(StringPoolsTest, AVariableTakesOverATemporarysBytesInTheSamePool) {
  rt::string_desc* v = var("old");
  rt::string_desc* t = temp("the new value");
  std::uint8_t* bytes = t->data;
  const std::int32_t slot = t->list_index;
  const std::int32_t old_slot = v->list_index;
  rt::string_assign(v, t);
  EXPECT_EQ(v->data, bytes);  // nothing copied
  EXPECT_EQ(text(v), "the new value");
  EXPECT_EQ(v->list_index, slot);
  EXPECT_EQ(state.heap_list.slots[slot], v);
  EXPECT_EQ(state.heap_list.slots[old_slot], nullptr);
  EXPECT_EQ(t->length, -1);  // the temporary's descriptor is free again

  // The same in the conventional pool, with the entry rewritten.
  rt::string_desc* cv = conventional_var("x");
  rt::string_desc* ct = conventional_temp("conventional");
  bytes = ct->data;
  rt::string_assign(cv, ct);
  EXPECT_EQ(cv->data, bytes);
  EXPECT_EQ(entry_of(cv), std::make_pair(12, static_cast<int>(pool_offset(cv))));

  // Across pools the bytes are copied.
  rt::string_desc* heap_temp = temp("to the conventional pool");
  rt::string_assign(cv, heap_temp);
  EXPECT_EQ(cv->in_conventional, 1);
  EXPECT_EQ(text(cv), "to the conventional pool");
  EXPECT_EQ(entry_of(cv), std::make_pair(24, static_cast<int>(pool_offset(cv))));
  rt::string_desc* conv_temp = conventional_temp("to the heap");
  rt::string_assign(v, conv_temp);
  EXPECT_EQ(v->in_conventional, 0);
  EXPECT_EQ(text(v), "to the heap");
  EXPECT_EQ(conv_temp->length, -1);  // freed after the copy

  // A literal is copied, never taken over.
  rt::string_desc* l = lit("literal");
  rt::string_assign(v, l);
  EXPECT_NE(v->data, l->data);
  EXPECT_EQ(text(v), "literal");
}

TEST_F(StringPoolsTest, GrowingAssignmentsStayInPlaceWhenTheBytesBehindAreFree) {
  rt::string_desc* a = rt::string_new(3, false);
  rt::string_desc* b = rt::string_new(3, false);
  std::memcpy(b->data, "def", 3);
  std::uint8_t* a_bytes = a->data;
  EXPECT_EQ(b->data, a_bytes + 35);
  // a is followed by its 32 spare bytes: 35 bytes fit before b.
  rt::string_assign(a, lit("01234567890123456789012345678901234"));
  EXPECT_EQ(a->data, a_bytes);
  // One more byte would run into b: a moves to the end of the heap.
  rt::string_assign(a, lit("012345678901234567890123456789012345"));
  EXPECT_NE(a->data, a_bytes);
  EXPECT_GT(a->data, b->data);
  EXPECT_EQ(a->list_index, state.heap_list.count - 1);
  EXPECT_EQ(state.heap_used, heap_offset(a) + 36);  // no spare bytes after a relocation
  EXPECT_EQ(text(b), "def");

  // The last string grows in place, and the used mark follows its end.
  std::uint8_t* moved = a->data;
  rt::string_assign(a, lit("0123456789012345678901234567890123456789012345678901234567890123456789"));
  EXPECT_EQ(a->data, moved);
  EXPECT_EQ(state.heap_used, heap_offset(a) + 70);

  // A string followed only by holes: the holes are dropped and it grows in place.
  rt::string_desc* c = var("c");
  rt::string_desc* d = var("d");
  std::uint8_t* c_bytes = c->data;
  rt::string_free(d);
  rt::string_desc* e = var("e");
  rt::string_free(e);
  rt::string_assign(c, lit("a value longer than thirty-two bytes in all"));
  EXPECT_EQ(c->data, c_bytes);
  EXPECT_EQ(c->list_index, state.heap_list.count - 1);

  // A shorter value is copied in place.
  rt::string_assign(b, lit("x"));
  EXPECT_EQ(text(b), "x");
  EXPECT_EQ(text(a).size(), 70u);
}

TEST_F(StringPoolsTest, CompactionMovesOnlyStringsBeyondTheSpareBytes) {
  std::vector<rt::string_desc*> kept;
  std::vector<rt::string_desc*> dropped;
  for (int i = 0; i < 1000; ++i) {
    kept.push_back(rt::string_new(200, false));
    std::memset(kept.back()->data, 'a' + i % 26, 200);
    dropped.push_back(rt::string_new(300, false));
  }
  rt::string_desc* first = kept[0];
  std::uint8_t* first_bytes = first->data;
  for (rt::string_desc* s : dropped) rt::string_free(s);
  // 1000 x (232 + 332) bytes used: a string of 600,000 bytes needs room.
  rt::string_desc* big = rt::string_new(600'000, false);
  EXPECT_EQ(state.heap_size, 1'048'576u);  // compaction was enough
  EXPECT_EQ(first->data, first_bytes);     // followed by 32 bytes or fewer: not moved
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(text(kept[static_cast<std::size_t>(i)]), std::string(200, static_cast<char>('a' + i % 26))) << i;
    if (i > 0) {
      // Each kept string now directly follows its predecessor.
      ASSERT_EQ(kept[static_cast<std::size_t>(i)]->data, kept[static_cast<std::size_t>(i) - 1]->data + 200) << i;
    }
  }
  EXPECT_EQ(heap_offset(big), 200'000u);
}

TEST_F(StringPoolsTest, TheHeapGrowsAndLiveStringsFollowIt) {
  rt::string_desc* a = var("first");
  rt::string_desc* b = var(std::string(100'000, 'b'));
  rt::string_desc* t = temp("temporary");
  rt::string_desc* huge = rt::string_new(2'000'000, false);
  EXPECT_EQ(state.heap_size, 2'000'032u + 2 * 1'048'576u);
  EXPECT_EQ(text(a), "first");
  EXPECT_EQ(text(b), std::string(100'000, 'b'));
  EXPECT_EQ(text(t), "temporary");
  std::memset(huge->data, 'h', 2'000'000);
  EXPECT_GE(heap_offset(huge), heap_offset(t) + 9);
  EXPECT_LE(heap_offset(huge) + 2'000'032, state.heap_size);
}

// How many pages of [first, first + bytes) are resident.
std::size_t resident_pages(const std::uint8_t* first, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(first) / page * page;
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(first) + bytes + page - 1) / page * page;
  std::vector<unsigned char> in_core((end - start) / page);
  if (mincore(reinterpret_cast<void*>(start), end - start, in_core.data()) != 0) return 0;
  std::size_t count = 0;
  for (unsigned char flags : in_core) count += flags & 1u;
  return count;
}

// The heap and the two pool lists are used from one end to the other before any of it is used
// again, so they are resident whole from the start and after growth: the program's memory does
// not creep up while the first round lasts.
TEST_F(StringPoolsTest, StorageUsedEndToEndIsResidentFromTheStart) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const auto expect_resident = [&](const void* first, std::size_t bytes, const char* what) {
    EXPECT_GE(resident_pages(static_cast<const std::uint8_t*>(first), bytes), bytes / page) << what;
  };
  const auto list_bytes = [](const rt::strings::reference_list& list) {
    return (static_cast<std::size_t>(list.capacity) + 1) * sizeof(rt::string_desc*);
  };
  expect_resident(state.heap, state.heap_size, "heap");
  expect_resident(state.heap_list.slots, list_bytes(state.heap_list), "heap list");
  expect_resident(state.conventional_list.slots, list_bytes(state.conventional_list), "conventional list");
  rt::string_desc* huge = rt::string_new(3'000'000, false);
  ASSERT_GT(state.heap_size, 3'000'000u);
  expect_resident(state.heap, state.heap_size, "grown heap");
  rt::string_free(huge);
}

TEST_F(StringPoolsTest, ConventionalCompactionRewritesEntries) {
  std::vector<rt::string_desc*> kept;
  for (int i = 0; i < 100; ++i) {
    kept.push_back(conventional_var(std::string(300, static_cast<char>('A' + i % 26))));
    rt::string_free(rt::string_new_conventional(300, false));
  }
  // 200 x 300 bytes used of 65,528 minus entries: the next 5,000 bytes need compaction.
  rt::string_desc* more = rt::string_new_conventional(5000, false);
  EXPECT_EQ(pool_offset(more), 257u + 100 * 300);
  for (int i = 0; i < 100; ++i) {
    const rt::string_desc* s = kept[static_cast<std::size_t>(i)];
    ASSERT_EQ(text(s), std::string(300, static_cast<char>('A' + i % 26)));
    ASSERT_EQ(pool_offset(s), 257u + 300u * static_cast<unsigned>(i));
    ASSERT_EQ(entry_of(s), std::make_pair(300, static_cast<int>(pool_offset(s))));
  }
}

TEST_F(StringPoolsTest, RestoringTheTopMarkGivesBackEntries) {
  const std::uint32_t top = rt::conventional_top_mark();
  rt::string_desc* local = conventional_var("local");
  EXPECT_EQ(rt::conventional_top_mark(), top - 4);  // the variable's entry (its source is a temporary)
  rt::string_free(local);
  rt::restore_conventional_top_mark(top);
  EXPECT_EQ(rt::conventional_top_mark(), top);
  // A mark below the used bytes would let entries overwrite strings: it is ignored.
  rt::restore_conventional_top_mark(100);
  EXPECT_EQ(rt::conventional_top_mark(), top);
  rt::restore_conventional_top_mark(70'000);
  EXPECT_EQ(rt::conventional_top_mark(), top);
}

TEST_F(StringPoolsTest, ListsGrowAndPoolListsAreCompactedFirst) {
  std::vector<rt::string_desc*> strings;
  for (int i = 0; i < 70'000; ++i) strings.push_back(rt::string_new(1, false));
  EXPECT_EQ(state.heap_list.capacity, 131'070);
  // Keep one in twenty: the holes stay until the list is full again.
  std::size_t live = 0;
  for (std::size_t i = 0; i < strings.size(); ++i) {
    if (i % 20 != 0) {
      rt::string_free(strings[i]);
    } else {
      ++live;
    }
  }
  const std::int32_t holes_left = state.heap_list.count - static_cast<std::int32_t>(live);
  EXPECT_GT(holes_left, 60'000);
  // Filling the list compacts it; with fewer than half the slots live it does not grow.
  for (int i = 0; i < 62'000; ++i) rt::string_new(1, false);
  live += 62'000;
  EXPECT_EQ(state.heap_list.capacity, 131'070);
  EXPECT_EQ(state.heap_list.count, static_cast<std::int32_t>(live));
  for (std::size_t i = 0; i < strings.size(); i += 20) {
    ASSERT_EQ(state.heap_list.slots[strings[i]->list_index], strings[i]);
  }

  const std::int32_t mark = rt::temporaries_mark();
  for (int i = 0; i < 70'000; ++i) rt::string_new(0, true);
  EXPECT_EQ(state.temporaries.capacity, 131'070);
  rt::release_temporaries(mark);
  EXPECT_EQ(rt::temporaries_mark(), mark);
}

TEST_F(StringPoolsTest, AFullConventionalPoolIsCriticalError13) {
  EXPECT_EXIT(
      {
        conventional_var(std::string(40'000, 'x'));
        conventional_var(std::string(30'000, 'y'));
      },
      ::testing::ExitedWithCode(2), "Critical Error #13");
}

TEST_F(StringPoolsTest, EntriesReachingTheStringsAreCriticalError14) {
  EXPECT_EXIT(
      {
        for (int i = 0; i < 17'000; ++i) rt::string_new_conventional(0, false);
      },
      ::testing::ExitedWithCode(2), "Critical Error #14");
}

}  // namespace
