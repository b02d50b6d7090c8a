// The millisecond clock and the start-up clock base.
#include "runtime/core/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "runtime/base/threads.h"

namespace {

std::uint64_t fixed_clock() { return 123456789; }

TEST(ClockTest, CountsElapsedTimeWhileTheProgramSleeps) {
  // The clock must not be processor time: it moves while this thread does nothing.
  const std::uint64_t before = rt::ms_clock();
  rt::sleep_ms(60);
  const std::uint64_t after = rt::ms_clock();
  EXPECT_GE(after - before, 55u);
  EXPECT_LT(after - before, 5000u);
}

TEST(ClockTest, AnInstalledSourceDrivesTheClockAndNullRestoresTheDefault) {
  rt::set_clock_source(fixed_clock);
  EXPECT_EQ(rt::ms_clock(), 123456789u);
  rt::set_clock_source(nullptr);
  EXPECT_LT(rt::ms_clock(), 123456789u);  // this test program has not run for 34 hours
}

TEST(ClockTest, TheBaseIsTakenWhenTheWallClockSecondTurnsOver) {
  rt::take_clock_base();
  const std::uint64_t now = rt::ms_clock();
  timespec wall{};
  ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &wall), 0);
  std::tm local{};
  ASSERT_NE(localtime_r(&wall.tv_sec, &local), nullptr);

  // Taken at the start of a second: the wall clock is now only a little way into one (a loaded
  // machine may delay this thread a while).
  const std::uint64_t since_base = now - rt::clock_base();
  EXPECT_LE(since_base, 500u);
  EXPECT_EQ(rt::ms_since_midnight() % 1000, 0u);
  // The time of day taken is the second in which the base was read.
  const std::uint32_t wall_ms = static_cast<std::uint32_t>(
      (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 + wall.tv_nsec / 1'000'000);
  const std::uint32_t taken_ms = rt::ms_since_midnight() + static_cast<std::uint32_t>(since_base);
  // Both sides are whole milliseconds, truncated separately: allow a little either way.
  const std::uint32_t ahead = (wall_ms + 86'400'000 - taken_ms) % 86'400'000;
  EXPECT_LE(std::min(ahead, 86'400'000 - ahead), 50u) << wall_ms << " " << taken_ms;
  rt::set_clock_base(0, 0);
}

}  // namespace
