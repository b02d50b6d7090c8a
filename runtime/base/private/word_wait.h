// Sleeping on a word until another thread changes it or a deadline passes, with one system call
// for the sleep and none for a wake when nobody sleeps. The condition variable's timed wait makes
// a second call each time it times out, and a thread that sleeps to a deadline 62 times a second
// pays for it in every phase where nothing happens. The build links the operating system's form:
// word_wait_linux.cpp (futex) or word_wait_web.cpp (the browser's Atomics.wait).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace rt::base {

using word = std::atomic<std::uint32_t>;
static_assert(sizeof(word) == sizeof(std::uint32_t) && word::is_always_lock_free,
              "the sleeper waits on the atomic's own four bytes");

// Sleeps while `w` holds `expected`, until `deadline` (a steady_clock time). False when the
// deadline passed; true when woken, when the word no longer held `expected`, or for no reason at
// all: the caller looks at the word again.
bool wait_on_word_until(word& w, std::uint32_t expected, std::chrono::steady_clock::time_point deadline);

// Wakes every thread sleeping on `w` (after the caller changed it).
void wake_word(word& w);

}  // namespace rt::base
