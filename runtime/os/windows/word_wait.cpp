// The Windows form: WaitOnAddress, which takes a relative time in whole milliseconds; the wait is
// rounded up so that a sleep never ends before its deadline.
#include <windows.h>

#include <cmath>

#include "runtime/os/word_wait.h"

namespace rt::os {

bool wait_on_word_until(word& w, std::uint32_t expected, std::chrono::steady_clock::time_point deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return false;
  const double left_ms = std::ceil(std::chrono::duration<double, std::milli>(left).count());
  // INFINITE is 0xFFFFFFFF: a longer wait is cut just below it and the caller waits again.
  const DWORD wait_ms = left_ms >= 4294967294.0 ? DWORD{4294967294u} : static_cast<DWORD>(left_ms);
  if (WaitOnAddress(reinterpret_cast<volatile VOID*>(&w), &expected, sizeof expected, wait_ms)) return true;
  return GetLastError() != ERROR_TIMEOUT;
}

void wake_word(word& w) { WakeByAddressAll(reinterpret_cast<PVOID>(&w)); }

}  // namespace rt::os
