// Sleeping on a word until another thread changes it or a deadline passes, with one system call
// for the sleep and none for a wake when nobody sleeps. The condition variable's timed wait makes
// a second call each time it times out, and a thread that sleeps to a deadline 62 times a second
// pays for it in every phase where nothing happens. The operating system's own form is in
// runtime/os/word_wait.h; these are its names in base.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "runtime/os/word_wait.h"

namespace rt::base {

using word = os::word;

// Sleeps while `w` holds `expected`, until `deadline` (a steady_clock time). False when the
// deadline passed; true when woken, when the word no longer held `expected`, or for no reason at
// all: the caller looks at the word again.
inline bool wait_on_word_until(word& w, std::uint32_t expected, std::chrono::steady_clock::time_point deadline) {
  return os::wait_on_word_until(w, expected, deadline);
}

// Wakes every thread sleeping on `w` (after the caller changed it).
inline void wake_word(word& w) { os::wake_word(w); }

}  // namespace rt::base
