// The storage side of a procedure's scope: temporaries per statement, static storage, the
// conventional entries and the scope's block record.
#include "runtime/process/procedure.h"

#include <gtest/gtest.h>

#include "runtime/core/static_storage.h"
#include "support/string_support.h"

namespace {

using ProcedureScopeTest = StringTest;

TEST_F(ProcedureScopeTest, EachStatementReleasesTheTemporariesItMade) {
  // Made before the scope, so no statement in it may release this one; its index is the level the
  // mark has to come back to.
  rt::string_desc* before = temp("made before the scope");
  rt::procedure_scope p;
  rt::string_desc* kept = nullptr;
  p.run(10, [&] {
    kept = rt::string_new(0, false);
    // The joined string is itself a temporary, so it is assigned to a string of its own to outlast
    // the statement.
    rt::string_assign(kept, rt::string_concat(lit("a"), temp("b")));
    temp("left behind");
    lit("also left behind");
  });
  EXPECT_EQ(text(kept), "ab");
  // The mark is one past `before` again: everything the statement made is gone.
  EXPECT_EQ(rt::temporaries_mark(), before->temporary_index + 1);
  EXPECT_EQ(text(before), "made before the scope");

  // While an error is pending the statement does not run, and its temporaries still go.
  rt::pending_error = 5;
  p.run(11, [&] { temp("not made"); });
  EXPECT_EQ(rt::temporaries_mark(), before->temporary_index + 1);
  rt::pending_error = 0;
  rt::check_pending = 0;
}

TEST_F(ProcedureScopeTest, ReturnGivesBackStorageEntriesAndTheScopeRecord) {
  rt::init_static_storage();
  void* outer_mark = rt::static_mark();
  const std::uint32_t outer_top = rt::conventional_top_mark();
  rt::block_record* record = nullptr;
  std::uint64_t serial = 0;
  {
    rt::procedure_scope p;
    // The pointer is kept past the scope's end, where a serial of 0 marks the record as ended;
    // that is why a live serial must not be 0.
    record = rt::current_block_record();
    serial = record->serial;
    EXPECT_EQ(record->kind, rt::block_kind_scope);
    EXPECT_NE(serial, 0u);
    p.run(20, [&] {
      auto* local = static_cast<float*>(rt::static_alloc(sizeof(float)));
      *local = 0;
      rt::string_free(conventional_var("a local string"));
    });
    // With one 4-byte float allocated, the mark stands 8 bytes on.
    EXPECT_EQ(static_cast<char*>(rt::static_mark()) - static_cast<char*>(outer_mark), 8);
    // Entries grow downwards, and freeing the string does not give its entry back; the scope's end
    // does.
    EXPECT_EQ(rt::conventional_top_mark(), outer_top - 4);
    {
      rt::procedure_scope inner;
      EXPECT_EQ(rt::current_block_record()->serial, serial + 1);
      rt::static_alloc(100);
    }
    // The inner scope took back its own 100 bytes and left the outer scope's storage alone.
    EXPECT_EQ(static_cast<char*>(rt::static_mark()) - static_cast<char*>(outer_mark), 8);
  }
  EXPECT_EQ(rt::static_mark(), outer_mark);
  EXPECT_EQ(rt::conventional_top_mark(), outer_top);
  EXPECT_EQ(record->serial, 0u);  // anyone holding the scope's serial sees that it has ended
}

TEST_F(ProcedureScopeTest, AProcedureThatOutgrewItsBlockReturnsToTheNewBlocksStart) {
  rt::init_static_storage();
  void* outer_mark = rt::static_mark();
  void* new_block_start = nullptr;
  {
    rt::procedure_scope p;
    // Too large for the current block, so a new one is started.
    p.run(30, [&] { new_block_start = rt::static_alloc(2'000'000); });
  }
  EXPECT_NE(rt::static_mark(), outer_mark);
  // The old mark lies in the block that was left, so the scope returns to the start of the new
  // one, which frees the allocation all the same.
  EXPECT_EQ(rt::static_mark(), new_block_start);
}

}  // namespace
