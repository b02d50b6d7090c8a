// The millisecond clock is read on several threads (the program thread's timer, the frame
// composer, the event thread) while a test may install another source.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "runtime/core/clock.h"

namespace {

std::uint64_t far_ahead() { return 1'000'000'000'000u; }

TEST(ClockThreadsTest, ReadersSeeOneSourceOrTheOtherWhileItIsSwitched) {
  std::atomic<bool> done{false};
  std::atomic<int> odd_readings{0};
  std::thread reader([&] {
    while (!done.load()) {
      const std::uint64_t now = rt::ms_clock();
      if (now != far_ahead() && now > 10'000'000u) odd_readings.fetch_add(1);
    }
  });
  for (int i = 0; i < 20'000; ++i) {
    rt::set_clock_source(i % 2 == 0 ? far_ahead : nullptr);
  }
  rt::set_clock_source(nullptr);
  done.store(true);
  reader.join();
  EXPECT_EQ(odd_readings.load(), 0);
  EXPECT_LT(rt::ms_clock(), 10'000'000u);
}

}  // namespace
