// The per-call deadline of the fuzz harness: a thread that looks at the running call every few
// milliseconds and, when one call has run longer than the deadline, prints it with the calls
// before it and the seed, and aborts the process.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "fuzz/call_log.h"

namespace fuzz {

class call_watchdog {
 public:
  call_watchdog(call_log& log, std::chrono::milliseconds deadline);
  ~call_watchdog();
  call_watchdog(const call_watchdog&) = delete;
  call_watchdog& operator=(const call_watchdog&) = delete;

 private:
  void watch();

  call_log& log_;
  const std::chrono::milliseconds deadline_;
  // Set once when the harness ends. Writer: the destructor (program thread). Reader: the watchdog.
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace fuzz
