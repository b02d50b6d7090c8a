// The browser's form: emscripten's futex over Atomics.wait, which takes a relative time.
#include <emscripten/threading.h>

#include <cerrno>
#include <climits>

#include "runtime/os/word_wait.h"

namespace rt::os {

bool wait_on_word_until(word& w, std::uint32_t expected, std::chrono::steady_clock::time_point deadline) {
  const double left_ms = std::chrono::duration<double, std::milli>(deadline - std::chrono::steady_clock::now()).count();
  if (left_ms <= 0) return false;
  return emscripten_futex_wait(reinterpret_cast<std::uint32_t*>(&w), expected, left_ms) != -ETIMEDOUT;
}

void wake_word(word& w) { emscripten_futex_wake(reinterpret_cast<std::uint32_t*>(&w), INT_MAX); }

}  // namespace rt::os
