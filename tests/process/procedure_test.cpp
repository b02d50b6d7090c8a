// The statement runner and the rules for tests and loops while an error is pending.
#include "runtime/process/procedure.h"

#include <gtest/gtest.h>

#include "support/message_box_recorder.h"
#include "support/runtime_reset.h"

namespace {

class ProcedureTest : public ::testing::Test {
 protected:
  void SetUp() override { test_support::reset_runtime_flags(); }
  // An error left pending without a check, as within one statement of the listing.
  static void leave_error_pending() {
    rt::pending_error = 5;
    rt::check_pending = 0;
  }

  // Every error box is answered Yes: the program goes on.
  test_support::message_box_recorder boxes{rt::message_answer::yes};
};

TEST_F(ProcedureTest, AStatementThatFailsIsReportedWithItsLineAndTheNextOneRuns) {
  rt::procedure_scope p;
  int effects = 0;
  p.run(58, [&] {
    // Recording an error does not leave the statement: the code after it still runs, and
    // operations have to look at the pending error themselves.
    rt::record_error(5);
    if (rt::pending_error == 0) ++effects;  // an operation after the error has no effect
  });
  // Runs because the Yes answer lets the program go on. It accounts for the single effect counted
  // below, as statement 58 added none.
  p.run(59, [&] { ++effects; });
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.texts()[0], "Line: 58 (in main module)\nIllegal function call\nContinue?");
  EXPECT_EQ(effects, 1);
}

TEST_F(ProcedureTest, StatementsDoNotRunWhileAnErrorIsPending) {
  // The scope is entered before the error, so this shows the statement being held back, not a
  // skipped procedure.
  rt::procedure_scope p;
  leave_error_pending();
  bool ran = false;
  p.run(10, [&] { ran = true; });
  EXPECT_FALSE(ran);
}

TEST_F(ProcedureTest, AProcedureEnteredWithAnErrorPendingIsSkipped) {
  // A scope made with no error pending comes first, so the second result is known to come from the
  // error.
  EXPECT_FALSE(rt::procedure_scope().skipped());
  leave_error_pending();
  EXPECT_TRUE(rt::procedure_scope().skipped());
}

TEST_F(ProcedureTest, ConditionsWhileAnErrorIsPending) {
  // IF and UNTIL count as true, WHILE as false, whatever the condition says.
  const struct {
    bool pending;
    bool condition;
    bool if_until;
    bool while_test;
  } table[] = {
      {false, true, true, true},
      {false, false, false, false},
      {true, true, true, false},
      {true, false, true, false},
  };
  for (const auto& row : table) {
    // Cleared before the scope is made, since the row before may have left an error and a scope
    // entered with one is skipped.
    rt::pending_error = 0;
    rt::procedure_scope p;
    if (row.pending) leave_error_pending();
    // The error must still be pending after this test, because the next line relies on it in the
    // same row.
    EXPECT_EQ(p.when(20, [&] { return row.condition; }), row.if_until) << row.pending << row.condition;
    EXPECT_EQ(p.while_true(21, [&] { return row.condition; }), row.while_test) << row.pending << row.condition;
  }
}

TEST_F(ProcedureTest, AConditionThatRaisesAnErrorCountsAsTrueAndTheErrorIsReported) {
  rt::procedure_scope p;
  // The condition returns false, yet the error raised while working it out makes the result true,
  // the same as an error pending beforehand.
  EXPECT_TRUE(p.when(30, [] {
    rt::record_error(9);
    return false;
  }));
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.texts()[0], "Line: 30 (in main module)\nSubscript out of range\nContinue?");
}

TEST_F(ProcedureTest, CountedLoops) {
  rt::procedure_scope p;
  std::vector<float> seen;
  float i = 0;
  // The limit itself is included, and the variable ends one step past it: after 3 it becomes 4,
  // which stops the loop.
  p.counted(40, i, 1.0f, 3.0f, 1.0f, [&] { seen.push_back(i); });
  EXPECT_EQ(seen, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(i, 4.0f);

  seen.clear();
  // With a negative step the test turns round: 10, 7, 4 and 1 are run, and -2 lies below the
  // limit.
  p.counted(41, i, 10.0f, 1.0f, -3.0f, [&] { seen.push_back(i); });
  EXPECT_EQ(seen, (std::vector<float>{10, 7, 4, 1}));

  seen.clear();
  // The start is already past the limit for a positive step, so the body does not run at all.
  p.counted(42, i, 5.0f, 1.0f, 1.0f, [&] { seen.push_back(i); });
  EXPECT_TRUE(seen.empty());
}

TEST_F(ProcedureTest, ACountedLoopIsNotEnteredAndEndsWhileAnErrorIsPending) {
  rt::procedure_scope p;
  int passes = 0;
  float i = 0;
  leave_error_pending();
  p.counted(50, i, 1.0f, 3.0f, 1.0f, [&] { ++passes; });
  EXPECT_EQ(passes, 0);

  // Without this the second loop would not be entered either, and the pass count would stay 0.
  rt::pending_error = 0;
  p.counted(51, i, 1.0f, 3.0f, 1.0f, [&] {
    ++passes;
    leave_error_pending();
  });
  // Two more values were due; the error left by the first pass ends the loop.
  EXPECT_EQ(passes, 1);
}

}  // namespace
