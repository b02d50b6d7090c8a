// Static storage for program variables and the block records.
#include "runtime/core/static_storage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>

// Lets a failed allocation return null in the AddressSanitizer build, as it does in the others.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Read before any test runs: no record has been opened yet.
const std::uint64_t counter_at_load = rt::block_serial_counter();

std::uint8_t* as_bytes(void* p) { return static_cast<std::uint8_t*>(p); }

TEST(StaticStorageTest, AllocationsAreRoundedToEightBytes) {
  rt::init_static_storage();
  std::uint8_t* start = as_bytes(rt::static_mark());
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(start) % 8, 0u);
  const struct {
    std::size_t bytes;
    std::size_t advance;
  } table[] = {{0, 0}, {1, 8}, {8, 8}, {9, 16}, {17, 24}, {0, 0}};
  for (const auto& row : table) {
    std::uint8_t* before = as_bytes(rt::static_mark());
    EXPECT_EQ(as_bytes(rt::static_alloc(row.bytes)), before) << row.bytes;
    EXPECT_EQ(as_bytes(rt::static_mark()) - before, static_cast<std::ptrdiff_t>(row.advance)) << row.bytes;
  }
  rt::static_release(start);
  EXPECT_EQ(rt::static_mark(), start);
}

TEST(StaticStorageTest, AProcedureThatTookANewBlockReturnsToItsStart) {
  rt::init_static_storage();
  std::uint8_t* start = as_bytes(rt::static_alloc(0));
  // Leave exactly 8 bytes: an allocation that would reach the block's end takes a new block.
  rt::static_alloc(1'048'576 - 8);
  void* saved = rt::static_mark();
  std::uint8_t* in_new_block = as_bytes(rt::static_alloc(8));
  EXPECT_TRUE(in_new_block < start || in_new_block >= start + 1'048'576);
  std::uint8_t* next = as_bytes(rt::static_alloc(16));
  EXPECT_EQ(next, in_new_block + 8);
  // The new block has 8 + 2 MiB bytes: writing all of it is fine (AddressSanitizer checks).
  rt::static_release(in_new_block);
  std::uint8_t* big = as_bytes(rt::static_alloc(8 + 2 * 1'048'576 - 8));
  big[8 + 2 * 1'048'576 - 9] = 1;

  // The saved pointer lies in the old block: the release goes to the new block's start.
  rt::static_release(saved);
  EXPECT_EQ(rt::static_mark(), in_new_block);
  // The end of the current block itself still counts as inside it.
  rt::static_release(in_new_block + 8 + 2 * 1'048'576);
  EXPECT_EQ(rt::static_mark(), in_new_block + 8 + 2 * 1'048'576);
  rt::static_release(nullptr);
  EXPECT_EQ(rt::static_mark(), in_new_block);
}

TEST(StaticStorageDeathTest, AnAllocationThatCannotBeHadIsCriticalError4) {
  EXPECT_EXIT(rt::static_alloc(SIZE_MAX / 2), ::testing::ExitedWithCode(2), "Critical Error #4");
  EXPECT_EXIT(rt::static_alloc(SIZE_MAX / 8), ::testing::ExitedWithCode(2), "Critical Error #4");
}

TEST(BlockRecordTest, SerialsCountUpFrom1073741824AndClosedRecordsAreReused) {
  EXPECT_EQ(counter_at_load, 1'073'741'823u);
  rt::block_record* a = rt::block_record_open();
  a->kind = rt::block_kind_array;
  rt::block_record* b = rt::block_record_open();
  b->kind = rt::block_kind_scope;
  EXPECT_EQ(b->serial, a->serial + 1);
  EXPECT_GT(a->serial, 1'073'741'823u);
  EXPECT_EQ(rt::current_block_record(), b);

  const std::uint64_t old_serial = a->serial;
  rt::block_record_close(a);
  EXPECT_EQ(a->serial, 0u);
  rt::block_record* again = rt::block_record_open();
  EXPECT_EQ(again, a);
  EXPECT_EQ(again->serial, b->serial + 1);
  EXPECT_NE(again->serial, old_serial);
  rt::block_record_close(again);
  rt::block_record_close(b);
}

TEST(BlockRecordTest, AClosedRecordIsNotHandedOutTwice) {
  rt::block_record* a = rt::block_record_open();
  a->kind = rt::block_kind_scope;
  rt::block_record_close(a);
  rt::block_record_close(a);  // a second close must not put it on the free stack again
  rt::block_record_close(nullptr);
  rt::block_record* first = rt::block_record_open();
  rt::block_record* second = rt::block_record_open();
  EXPECT_NE(first, second);
  rt::block_record_close(first);
  rt::block_record_close(second);
}

TEST(BlockRecordTest, AnOwningRecordFreesItsBlockWhenClosed) {
  // Under AddressSanitizer a block left unfreed would be reported as a leak.
  rt::block_record* owner = rt::block_record_open();
  owner->kind = rt::block_kind_owned;
  owner->owned = std::malloc(4096);
  rt::block_record_close(owner);
  EXPECT_EQ(owner->owned, nullptr);
}

TEST(BlockRecordTest, ManyRecordsSpanSeveralBlocksAndStayDistinct) {
  std::vector<rt::block_record*> open;
  std::set<rt::block_record*> distinct;
  for (int i = 0; i < 25'000; ++i) {
    open.push_back(rt::block_record_open());
    open.back()->kind = rt::block_kind_array;
    distinct.insert(open.back());
  }
  EXPECT_EQ(distinct.size(), open.size());
  for (std::size_t i = 1; i < open.size(); ++i) ASSERT_EQ(open[i]->serial, open[i - 1]->serial + 1);
  // Closing more than the free stack's first capacity makes it grow.
  for (rt::block_record* r : open) rt::block_record_close(r);
  std::set<rt::block_record*> reused;
  for (int i = 0; i < 25'000; ++i) reused.insert(rt::block_record_open());
  EXPECT_EQ(reused, distinct);
  for (rt::block_record* r : reused) rt::block_record_close(r);
}

}  // namespace
