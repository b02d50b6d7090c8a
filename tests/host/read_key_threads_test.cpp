// read_key on a program thread that does nothing but poll: it sleeps between empty answers,
// yet every key pressed on another thread comes back at once and in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/core/strings.h"
#include "runtime/host/keyboard.h"
#include "support/runtime_reset.h"

namespace {

using steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

class ReadKeyThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::init_strings();
    rt::reset_keyboard_for_tests();
    rt::init_key_buffer();
    test_support::reset_runtime_flags();
  }
};

// One poll: the key's first character, or -1 when none waited.
int poll_key() {
  rt::string_desc* key = rt::read_key();
  const int got = key->length > 0 ? static_cast<int>(key->data[key->length - 1]) : -1;
  rt::string_free(key);
  return got;
}

TEST_F(ReadKeyThreads, APollingOnlyLoopSleepsInsteadOfSpinning) {
  // Without sleeping, a loop of bare yields makes hundreds of thousands of calls in 300 ms; one
  // that sleeps up to a millisecond per empty answer makes a few hundred.
  int calls = 0;
  const steady::time_point end = steady::now() + 300ms;
  while (steady::now() < end) {
    EXPECT_EQ(poll_key(), -1);
    ++calls;
  }
  EXPECT_LT(calls, 5000);
}

TEST_F(ReadKeyThreads, KeysPressedDuringSleepingPollsComeBackAtOnceAndInOrder) {
  constexpr int key_count = 20;
  std::vector<steady::time_point> pressed_at(key_count);
  std::vector<steady::time_point> read_at(key_count);
  std::vector<int> read;
  std::thread program([&] {
    const steady::time_point give_up = steady::now() + 20s;
    while (static_cast<int>(read.size()) < key_count && steady::now() < give_up) {
      const int key = poll_key();
      if (key < 0) continue;
      read_at[read.size()] = steady::now();
      read.push_back(key);
    }
  });
  for (int i = 0; i < key_count; ++i) {
    std::this_thread::sleep_for(7ms);  // the program is deep in its sleeping steps by now
    pressed_at[i] = steady::now();
    rt::key_pressed('a' + i);
    rt::key_released('a' + i);
    // The next key only once this one was read, so that each lag is measured on its own.
    const steady::time_point give_up = steady::now() + 5s;
    while (steady::now() < give_up && rt::key_buffer_count() > 0) {
      std::this_thread::sleep_for(100us);
    }
  }
  program.join();
  ASSERT_EQ(static_cast<int>(read.size()), key_count);
  std::vector<double> lag_ms;
  for (int i = 0; i < key_count; ++i) {
    EXPECT_EQ(read[i], 'a' + i);
    lag_ms.push_back(std::chrono::duration<double, std::milli>(read_at[i] - pressed_at[i]).count());
  }
  std::sort(lag_ms.begin(), lag_ms.end());
  // The press wakes the sleeping poll; only a busy machine delays it, and not for most keys.
  EXPECT_LT(lag_ms[key_count / 2], 2.0) << "median lag " << lag_ms[key_count / 2] << " ms";
  std::printf("key press to read_key: median %.3f ms, longest %.3f ms\n", lag_ms[key_count / 2], lag_ms.back());
}

}  // namespace
