#include "runtime/core/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "runtime/base/wakeups.h"

namespace rt {

namespace {

// Fixed when the run-time is loaded, before any thread starts: the program's start.
const std::chrono::steady_clock::time_point program_start = std::chrono::steady_clock::now();

// Elapsed time from a monotonic clock. (The C library's clock() is not usable here: on this
// platform it counts processor time, which stands still while the program sleeps.)
std::uint64_t monotonic_ms() {
  const auto elapsed = std::chrono::steady_clock::now() - program_start;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// The default source's sleep: to the instant its reading turns to target_ms.
void sleep_monotonic(std::uint64_t target_ms, std::uint64_t seen_wakes) {
  idle_wait_until(program_start + std::chrono::milliseconds(target_ms), seen_wakes);
}

// A source's time need not pass with the wall's: a millisecond of real time, then look again.
void sleep_a_millisecond(std::uint64_t, std::uint64_t seen_wakes) {
  idle_wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(1), seen_wakes);
}

// Writer: set_clock_source (start-up or a test, on one thread at a time). Readers: ms_clock on
// every thread (the program thread's timer, the frame composer), sleep_until_clock_reads.
std::atomic<clock_source> current_source{monotonic_ms};
std::atomic<clock_sleeper> current_sleeper{sleep_monotonic};

// Written by take_clock_base at start-up, before the program thread exists, or by a test through
// set_clock_base. Read by the timer on the program thread.
std::uint32_t base_reading = 0;
std::uint32_t time_of_day_ms = 0;

}  // namespace

std::uint64_t ms_clock() { return current_source.load(std::memory_order_acquire)(); }

void set_clock_source(clock_source source, clock_sleeper sleeper) {
  if (source == nullptr || source == monotonic_ms) {
    source = monotonic_ms;
    sleeper = sleep_monotonic;
  } else if (sleeper == nullptr) {
    sleeper = sleep_a_millisecond;
  }
  current_sleeper.store(sleeper, std::memory_order_release);
  current_source.store(source, std::memory_order_release);
}

void sleep_until_clock_reads(std::uint64_t target_ms, std::uint64_t seen_wakes) {
  current_sleeper.load(std::memory_order_acquire)(target_ms, seen_wakes);
}

std::uint32_t clock_base() { return base_reading; }

std::uint32_t ms_since_midnight() { return time_of_day_ms; }

void set_clock_base(std::uint32_t reading, std::uint32_t ms) {
  base_reading = reading;
  time_of_day_ms = ms;
}

void take_clock_base() {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
    set_clock_base(static_cast<std::uint32_t>(ms_clock()), 0);
    return;
  }
  const std::time_t first_second = now.tv_sec;
  // Sleep through most of the current second, then watch closely for the change.
  const long to_next_second_ns = 1'000'000'000L - now.tv_nsec;
  if (to_next_second_ns > 25'000'000L) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(to_next_second_ns - 20'000'000L));
  }
  do {
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) break;
  } while (now.tv_sec == first_second);
  // If this thread saw the change late (it was not running), the base is moved back to the
  // instant of the change, so that the timer's seconds still turn over with the wall clock's.
  // The timer subtracts in 32-bit unsigned arithmetic, so the reading may wrap below 0.
  const std::uint32_t reading =
      static_cast<std::uint32_t>(ms_clock()) - static_cast<std::uint32_t>(now.tv_nsec / 1'000'000L);

  std::tm local{};
  const std::time_t second = now.tv_sec;
  std::uint32_t ms = 0;
  if (localtime_r(&second, &local) != nullptr) {
    ms = static_cast<std::uint32_t>((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000);
  }
  set_clock_base(reading, ms);
}

}  // namespace rt
