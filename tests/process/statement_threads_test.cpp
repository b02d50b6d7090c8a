// The statement check as the program thread meets it: reports, pauses and the park at exit.
#include "runtime/process/statement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "runtime/base/threads.h"
#include "support/message_box_recorder.h"
#include "support/runtime_reset.h"

namespace {

// The flags are globals shared by all tests, so they are reset before each one.
class StatementCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { test_support::reset_runtime_flags(); }

  // Every error box is answered Yes: the program goes on.
  test_support::message_box_recorder boxes{rt::message_answer::yes};
};

TEST_F(StatementCheckTest, ClearsItsFlagsAndReportsThePendingErrorWithTheLine) {
  // Error 5 is the one whose box text reads "Illegal function call" below.
  rt::record_error(5);
  rt::repeat_statement = 1;
  rt::statement_check(58);
  EXPECT_EQ(rt::check_pending.load(), 0);
  EXPECT_EQ(rt::repeat_statement.load(), 0);
  EXPECT_EQ(rt::pending_error.load(), 0);
  EXPECT_EQ(rt::error_line, 58);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.last().text, "Line: 58 (in main module)\nIllegal function call\nContinue?");
}

TEST_F(StatementCheckTest, WithNothingPendingItOnlyClearsTheRequest) {
  rt::check_pending = 1;
  rt::statement_check(13);
  EXPECT_EQ(rt::check_pending.load(), 0);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(StatementCheckTest, WaitsWhilePausedAndGoesOnWhenThePauseEnds) {
  rt::pause_state = 1;
  std::atomic<bool> returned{false};
  std::thread program([&] {
    rt::statement_check(100);
    returned = true;
  });
  // Gives the thread time to return wrongly; a correct check is still waiting after it.
  rt::sleep_ms(50);
  EXPECT_FALSE(returned.load());
  // The pause has to end before the join, which would otherwise wait forever.
  rt::pause_state = 0;
  program.join();
  EXPECT_TRUE(returned.load());
}

TEST_F(StatementCheckTest, StopProgramParksTheProgramThreadEvenWhilePaused) {
  rt::pause_state = 1;
  std::atomic<bool> returned{false};
  std::thread program([&] {
    rt::statement_check(100);
    returned = true;
  });
  // A parked thread never returns, so it cannot be joined, and destroying a joinable std::thread
  // would terminate the process.
  program.detach();
  rt::sleep_ms(30);
  // Bit 0 reports the program thread as parked; a pause alone must not set it.
  EXPECT_EQ(rt::threads_done.load() & 1, 0);
  rt::stop_program = 1;
  // Polls every 5 ms for about 2 seconds at most, so a failure ends the test instead of hanging
  // it.
  for (int waited_ms = 0; (rt::threads_done.load() & 1) == 0 && waited_ms < 2000; waited_ms += 5) rt::sleep_ms(5);
  EXPECT_EQ(rt::threads_done.load() & 1, 1);
  EXPECT_FALSE(returned.load());
}

}  // namespace
