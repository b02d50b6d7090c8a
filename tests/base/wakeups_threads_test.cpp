// Waking sleeping threads: a wake ends an idle wait at once, a wake that came before the wait
// began still counts, and the exit wakes the threads that wait for it.
#include "runtime/base/wakeups.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "runtime/base/flags.h"
#include "support/runtime_reset.h"

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

TEST(WakeupsThreadsTest, AWakeEndsAnIdleWaitLongBeforeItsDeadline) {
  std::atomic<bool> woken{false};
  std::atomic<bool> waiting{false};
  steady::time_point returned{};
  std::thread sleeper([&] {
    const std::uint64_t seen = rt::program_wakes();
    waiting.store(true);
    woken.store(rt::idle_wait_until(steady::now() + 30s, seen));
    returned = steady::now();
  });
  while (!waiting.load()) std::this_thread::yield();
  std::this_thread::sleep_for(20ms);  // most likely asleep by now; a wake before the wait counts too
  const steady::time_point woke_at = steady::now();
  rt::wake_program_thread();
  sleeper.join();
  EXPECT_TRUE(woken.load());
  EXPECT_LT(returned - woke_at, 10s);  // far below the 30 s deadline
}

TEST(WakeupsThreadsTest, AWakeBetweenTheLookAndTheWaitIsNotLost) {
  const std::uint64_t seen = rt::program_wakes();
  rt::wake_program_thread();  // a key arrives after the program looked for one
  const steady::time_point before = steady::now();
  EXPECT_TRUE(rt::idle_wait_until(before + 30s, seen));
  EXPECT_LT(steady::now() - before, 10s);
}

TEST(WakeupsThreadsTest, WithoutAWakeTheWaitLastsUntilItsDeadline) {
  const std::uint64_t seen = rt::program_wakes();
  const steady::time_point deadline = steady::now() + 30ms;
  EXPECT_FALSE(rt::idle_wait_until(deadline, seen));
  EXPECT_GE(steady::now(), deadline);
}

TEST(WakeupsThreadsTest, TheProgramGoingIdleAfterAKeyWakesTheFrameThreadOnce) {
  std::atomic<bool> waiting{false};
  std::atomic<bool> answered{false};
  std::thread frame_thread([&] {
    waiting.store(true);
    answered.store(rt::sleep_until_answer(steady::now() + 30s));
  });
  while (!waiting.load()) std::this_thread::yield();
  // The program thread: an idle wait with no key taken before it hands nothing over.
  rt::idle_wait_until(steady::now() + 1ms, rt::program_wakes());
  rt::note_answer_coming();  // a key taken; the answer is drawn, then the program waits again
  rt::idle_wait_until(steady::now() + 1ms, rt::program_wakes());
  frame_thread.join();
  EXPECT_TRUE(answered.load());
  // The answer was taken: the next sleep lasts until its deadline, and so does one after an idle
  // wait with no new key.
  EXPECT_FALSE(rt::sleep_until_answer(steady::now() + 20ms));
  rt::idle_wait_until(steady::now() + 1ms, rt::program_wakes());
  EXPECT_FALSE(rt::sleep_until_answer(steady::now() + 20ms));
}

TEST(WakeupsThreadsTest, TheExitWakesEveryThreadWaitingForItAndAsksForAStatementCheck) {
  test_support::reset_runtime_flags();
  std::atomic<int> ended{0};
  std::atomic<bool> idle_woken{false};
  std::thread a([&] {
    rt::wait_for_program_stop();
    ended.fetch_add(1);
  });
  std::thread b([&] {
    rt::wait_for_program_stop();
    ended.fetch_add(1);
  });
  std::thread program([&] {
    const std::uint64_t seen = rt::program_wakes();
    idle_woken.store(rt::idle_wait_until(steady::now() + 30s, seen));
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(ended.load(), 0);  // nobody returns before the exit
  rt::begin_program_stop();
  a.join();
  b.join();
  program.join();
  EXPECT_EQ(ended.load(), 2);
  EXPECT_TRUE(idle_woken.load());
  EXPECT_EQ(rt::stop_program.load(), 1);
  EXPECT_EQ(rt::check_pending.load(), 1);
  // Once the exit began, a wait for it returns at once.
  rt::wait_for_program_stop();
  test_support::reset_runtime_flags();
}

}  // namespace
