// The futex form: a monotonic absolute deadline, which is the steady clock's.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

#include "runtime/os/word_wait.h"

namespace rt::os {

// False only once the deadline has passed; a wake, a word that no longer holds `expected` and a
// signal all give true, so the caller must look at the word again.
bool wait_on_word_until(word& w, std::uint32_t expected, std::chrono::steady_clock::time_point deadline) {
  const auto since_epoch = deadline.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
  // The kernel refuses negative seconds with EINVAL, which the return below would report as true.
  if (seconds.count() < 0) return false;
  timespec until{};
  until.tv_sec = static_cast<time_t>(seconds.count());
  // The part below a second: 2.5 s gives tv_sec 2 and tv_nsec 500000000.
  until.tv_nsec =
      static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count());
  const long result = syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&w), FUTEX_WAIT_BITSET_PRIVATE, expected,
                              &until, nullptr, FUTEX_BITSET_MATCH_ANY);
  return !(result == -1 && errno == ETIMEDOUT);
}

void wake_word(word& w) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&w), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace rt::os
