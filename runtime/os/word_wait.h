// Sleeping on a word until another thread changes it or a deadline passes: the operating system's
// own sleep on an address (a futex, WaitOnAddress, the browser's Atomics.wait), one system call
// for the sleep and none for a wake when nobody sleeps. The build links one form: linux/, web/ or
// windows/word_wait.cpp.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace rt::os {

using word = std::atomic<std::uint32_t>;
static_assert(sizeof(word) == sizeof(std::uint32_t) && word::is_always_lock_free,
              "the sleeper waits on the atomic's own four bytes");

// Sleeps while `w` holds `expected`, until `deadline` (a steady_clock time). False when the
// deadline passed; true when woken, when the word no longer held `expected`, or for no reason at
// all: the caller looks at the word again.
bool wait_on_word_until(word& w, std::uint32_t expected, std::chrono::steady_clock::time_point deadline);

// Wakes every thread sleeping on `w` (after the caller changed it).
void wake_word(word& w);

}  // namespace rt::os
