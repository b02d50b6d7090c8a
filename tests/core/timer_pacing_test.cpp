// A program loop that does nothing but poll the seconds timer sleeps between its steps, and still
// sees every new value at the millisecond it appears; a loop that works between polls never
// sleeps.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "runtime/base/errors.h"
#include "runtime/core/clock.h"
#include "runtime/core/numeric.h"
#include "support/runtime_reset.h"

namespace {

using steady = std::chrono::steady_clock;

constexpr std::uint32_t day_ms = 86'400'000;

// The timer as its definition gives it: whole 1/18.2 s steps of the time of day, halves to even.
// The rate is the double nearest 18.2 (a little below it), widened, as the run-time has it: a
// time such as 2.5 s lies just below 45.5 steps and gives 45.
float timer_by_definition(std::uint64_t reading, std::uint32_t base, std::uint32_t time_of_day) {
  const long double steps_per_second = 18.2;
  const std::uint32_t t = (static_cast<std::uint32_t>(reading) - base + time_of_day) % day_ms;
  return static_cast<float>(std::nearbyint(static_cast<long double>(t) / 1000.0L * steps_per_second) /
                            steps_per_second);
}

// A clock that moves only when the program sleeps on it (the sleeper jumps to the reading asked
// for) or when the test lets a millisecond pass.
std::uint64_t fake_now = 0;
int sleeps = 0;
std::vector<std::uint64_t> sleep_targets;
std::uint64_t fake_clock() { return fake_now; }
void jump_to(std::uint64_t target_ms, std::uint64_t) {
  ++sleeps;
  sleep_targets.push_back(target_ms);
  if (target_ms > fake_now) fake_now = target_ms;
}

class TimerPacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_runtime_flags();
    fake_now = 0;
    sleeps = 0;
    sleep_targets.clear();
  }
  void TearDown() override {
    rt::set_clock_source(nullptr);
    rt::set_clock_base(0, 0);
  }
};

TEST_F(TimerPacingTest, APollingOnlyLoopSleepsToEachStepAndSeesItAtItsMillisecond) {
  // From 1.5 s before midnight to 1.5 s after it.
  const std::uint32_t base = 0, time_of_day = day_ms - 1500;
  rt::set_clock_source(fake_clock, jump_to);
  rt::set_clock_base(base, time_of_day);

  // The readings at which the value changes, and the values: what a loop that never sleeps sees.
  std::vector<std::pair<std::uint64_t, float>> expected{{0, timer_by_definition(0, base, time_of_day)}};
  for (std::uint64_t reading = 1; reading <= 3000; ++reading) {
    const float value = timer_by_definition(reading, base, time_of_day);
    if (value != expected.back().second) expected.push_back({reading, value});
  }
  ASSERT_GT(expected.size(), 50u);

  // The loop: a call that did not sleep lets a millisecond pass, as a spinning loop would.
  std::vector<std::pair<std::uint64_t, float>> seen;
  while (fake_now <= 3000) {
    const int sleeps_before = sleeps;
    const float value = rt::timer_seconds();
    if (fake_now <= 3000 && (seen.empty() || value != seen.back().second)) seen.push_back({fake_now, value});
    if (sleeps == sleeps_before) ++fake_now;
  }
  EXPECT_EQ(seen, expected);
  // It slept about once a step (a loaded machine may keep the odd call from counting as tight),
  // each time to the very reading at which the value changes.
  EXPECT_GT(sleeps, static_cast<int>(expected.size()) / 2);
  for (const std::uint64_t target : sleep_targets) {
    EXPECT_NE(timer_by_definition(target, base, time_of_day), timer_by_definition(target - 1, base, time_of_day))
        << target;
  }
}

TEST_F(TimerPacingTest, TheFormWithAnAccuracySleepsToItsStepsToo) {
  rt::set_clock_source(fake_clock, jump_to);
  rt::set_clock_base(0, 3'600'000);
  std::vector<double> values;
  while (fake_now < 1000) {
    const int sleeps_before = sleeps;
    const double value = rt::timer_seconds(0.25);
    if (values.empty() || value != values.back()) values.push_back(value);
    if (sleeps == sleeps_before) ++fake_now;
  }
  EXPECT_EQ(values, (std::vector<double>{3600.0, 3600.25, 3600.5, 3600.75, 3601.0}));
  // Steps of 250 ms are slept in parts of at most 100 ms.
  EXPECT_GE(sleeps, 8);
  EXPECT_EQ(rt::pending_error.load(), 0);
}

// The play loop's pattern: a frame starts with a reading of the timer, and its end waits in a loop
// until more than a tenth of a second has passed. The reading that starts a frame comes right
// after the one that ended the wait, with the same value: it must not sleep to the next step, or
// every frame would last three steps instead of two.
TEST_F(TimerPacingTest, AFrameStartsAtTheStepThatEndedTheWaitAndLastsTwoSteps) {
  rt::set_clock_source(fake_clock, jump_to);
  rt::set_clock_base(0, 0);
  fake_now = 1000;
  std::vector<std::uint64_t> frame_starts;
  for (int frame = 0; frame < 20; ++frame) {
    const float frame_start = rt::timer_seconds();
    frame_starts.push_back(fake_now);
    ++fake_now;  // the frame's work takes a millisecond
    for (;;) {
      const int sleeps_before = sleeps;
      const float now = rt::timer_seconds();
      if (static_cast<double>(now) - static_cast<double>(frame_start) > 0.1) break;
      if (sleeps == sleeps_before) ++fake_now;
    }
  }
  for (std::size_t i = 1; i < frame_starts.size(); ++i) {
    const std::uint64_t start = frame_starts[i];
    // A frame starts at the reading where the timer took its value: one step of 1/18.2 s after
    // another, two steps after the previous frame's start.
    EXPECT_NE(timer_by_definition(start, 0, 0), timer_by_definition(start - 1, 0, 0)) << "frame " << i;
    EXPECT_NEAR(
        std::nearbyint((timer_by_definition(start, 0, 0) - timer_by_definition(frame_starts[i - 1], 0, 0)) * 18.2f),
        2.0f, 0.0f)
        << "frame " << i;
  }
  EXPECT_GT(sleeps, 20);  // the waits slept
}

TEST_F(TimerPacingTest, ALoopThatWorksBetweenPollsNeverSleeps) {
  rt::set_clock_source(fake_clock, jump_to);
  rt::set_clock_base(0, 0);
  for (int call = 0; call < 200; ++call) {
    rt::timer_seconds();
    const steady::time_point busy_until = steady::now() + std::chrono::microseconds(30);
    while (steady::now() < busy_until) {}
  }
  EXPECT_EQ(sleeps, 0);
}

TEST_F(TimerPacingTest, OnTheRealClockAPollingLoopSeesEveryStep) {
  rt::set_clock_source(nullptr);
  rt::set_clock_base(0, 0);
  constexpr int step_count = 12;
  const std::uint64_t start = rt::ms_clock();
  float last = rt::timer_seconds();
  int steps = 0;
  int on_time = 0;
  while (steps < step_count && rt::ms_clock() - start < 10000) {
    const float value = rt::timer_seconds();
    const std::uint64_t reading = rt::ms_clock();
    if (value == last) continue;
    // Each new value is the next step: none is skipped.
    EXPECT_EQ(std::nearbyint((value - last) * 18.2f), 1.0f) << last << " to " << value;
    last = value;
    ++steps;
    // On time when the value was not there a millisecond earlier.
    if (timer_by_definition(reading - 1, 0, 0) != value) ++on_time;
  }
  EXPECT_EQ(steps, step_count);
  // How many steps were seen in their own millisecond is a figure of the machine's load, not a
  // result: on an idle machine nearly all, on a busy one possibly none. It is printed only; the
  // fake-clock tests above check that each sleep ends at the very reading of its step.
  std::printf("%d of %d steps seen in their own millisecond\n", on_time, steps);
}

}  // namespace
