// read_key on a program thread that does nothing but poll: it sleeps between empty answers,
// yet every key pressed on another thread wakes it and comes back in order, read by the poll
// that was asleep when the key came or by the one after it. The sleeps are counted as the times
// the polling thread blocked (support/thread_sleeps.h), not timed: how long a key takes
// to come back and how many polls a second such a loop makes are measured in bench/poll_bench.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/input/keyboard_fixture.h"
#include "runtime/base/wakeups.h"
#include "runtime/core/strings.h"
#include "runtime/host/input/keyboard.h"
#include "support/thread_sleeps.h"

namespace {

using namespace std::chrono_literals;

using ReadKeyThreads = keyboard_fixture;

// One poll: the key's last character, or -1 when none waited.
int poll_key() {
  rt::string_desc* key = rt::read_key();
  const int got = key->length > 0 ? static_cast<int>(key->data[key->length - 1]) : -1;
  rt::string_free(key);
  return got;
}

// How often thread `tid` of this process has slept so far.
long sleeps_of(pid_t tid) { return test_support::thread_sleeps(getpid(), tid); }

TEST_F(ReadKeyThreads, APollingOnlyLoopSleepsInsteadOfSpinning) {
  // A loop of bare yields never blocks: it would run through every poll allowed here. One that
  // sleeps blocks in nearly every poll once a few empty answers came back to back (a poll
  // delayed by a busy machine starts that count again).
  constexpr long wanted_blocks = 50;
  constexpr long poll_limit = 100'000;
  const long blocks_before = test_support::this_thread_sleeps();
  long polls = 0;
  long blocks = 0;
  while (blocks < wanted_blocks && polls < poll_limit) {
    EXPECT_EQ(poll_key(), -1);
    ++polls;
    blocks = test_support::this_thread_sleeps() - blocks_before;
  }
  EXPECT_GE(blocks, wanted_blocks) << polls << " empty polls slept " << blocks << " times";
  EXPECT_LT(polls, wanted_blocks * 20) << "the loop slept only now and then";
}

TEST_F(ReadKeyThreads, AKeyPressedWhileThePollSleepsWakesItAndComesBackInOrder) {
  constexpr int key_count = 20;
  // Writers: the program thread (its id once, then its empty answers and the keys it read).
  // Reader: the test thread, which waits on them.
  std::atomic<pid_t> program_tid{0};
  std::atomic<long> empty_polls{0};
  std::atomic<int> keys_read{0};
  std::atomic<bool> give_up{false};                     // writer: the test thread, should a key never come back
  std::vector<int> read(key_count, 0);                  // program thread; read after the join
  std::vector<long> empty_polls_at_read(key_count, 0);  // likewise
  std::thread program([&] {
    program_tid.store(test_support::this_thread_id());
    while (keys_read.load() < key_count && !give_up.load()) {
      const int key = poll_key();
      if (key < 0) {
        empty_polls.fetch_add(1);
        continue;
      }
      read[keys_read.load()] = key;
      empty_polls_at_read[keys_read.load()] = empty_polls.load();
      keys_read.fetch_add(1);
    }
  });
  // Sleeps in small steps until `done`; false after 20 s, which only a stuck program reaches.
  const auto wait_until = [](auto done) {
    for (int step = 0; step < 200'000; ++step) {
      if (done()) return true;
      std::this_thread::sleep_for(100us);
    }
    return done();
  };
  ASSERT_TRUE(wait_until([&] { return program_tid.load() != 0; }));
  const pid_t tid = program_tid.load();
  ASSERT_GE(sleeps_of(tid), 0) << "no context switch counts for the program thread";

  std::vector<long> empty_polls_after_press(key_count, 0);
  bool all_read = true;
  for (int i = 0; i < key_count && all_read; ++i) {
    // Each key once the program has slept a few times since the last one: deep in its sleeps.
    const long blocks_before = sleeps_of(tid);
    ASSERT_TRUE(wait_until([&] { return sleeps_of(tid) >= blocks_before + 3; })) << "key " << i;
    const std::uint64_t wakes_before = rt::program_wakes();
    type('a' + i);
    EXPECT_GT(rt::program_wakes(), wakes_before) << "the press of key " << i << " woke nobody";
    empty_polls_after_press[i] = empty_polls.load();
    all_read = wait_until([&] { return keys_read.load() > i; });
  }
  give_up.store(!all_read);
  program.join();
  ASSERT_TRUE(all_read) << keys_read.load() << " of " << key_count << " keys came back";
  for (int i = 0; i < key_count; ++i) {
    EXPECT_EQ(read[i], 'a' + i) << "key " << i;
    // Only the poll under way when the key came may still answer empty: the next one finds it.
    EXPECT_LE(empty_polls_at_read[i] - empty_polls_after_press[i], 1) << "key " << i;
  }
}

}  // namespace
