// The millisecond clock and the time-of-day base of the seconds timer.
//
// ms_clock counts elapsed wall-clock time since the program started; it keeps running while the
// program sleeps or waits for keys. take_clock_base, run once at start-up, pairs one reading of
// ms_clock with the local time of day, so that the timer's whole seconds turn over together with
// the wall clock's.
#pragma once

#include <cstdint>

namespace rt {

// Milliseconds elapsed since the program started. Any thread.
std::uint64_t ms_clock();

// The source behind ms_clock: elapsed milliseconds. The default is a monotonic clock counted
// from the program's start. Tests and headless runs install their own to run without waiting;
// nullptr restores the default. A source may bring its own sleeper (below); one without sleeps
// at most a millisecond of real time at a time, since its time need not pass with the wall's.
using clock_source = std::uint64_t (*)();
using clock_sleeper = void (*)(std::uint64_t target_ms, std::uint64_t seen_wakes);
void set_clock_source(clock_source source, clock_sleeper sleeper = nullptr);

// Program thread: sleeps until ms_clock reads `target_ms` or more, or until the program thread
// is woken after `seen_wakes` (wakeups.h). With the default source the sleep ends at the instant
// the reading turns to target_ms, never later than the system's wake-up latency.
void sleep_until_clock_reads(std::uint64_t target_ms, std::uint64_t seen_wakes);

// The ms_clock reading taken together with ms_since_midnight (low 32 bits), and the local time of
// day at that instant in milliseconds. Program thread (and start-up before it runs).
std::uint32_t clock_base();
std::uint32_t ms_since_midnight();

// Sets both directly: a test can stand one second after midnight or just before it.
void set_clock_base(std::uint32_t base_reading, std::uint32_t time_of_day_ms);

// Start-up: waits until the wall clock's second changes (up to one second), then takes the base
// reading of ms_clock and the local time of day of that second (0 when the wall clock or the
// local time is unavailable).
void take_clock_base();

}  // namespace rt
