// The per-call deadline of the fuzz harness: a thread that looks at the running call every few
// milliseconds and, when one call has run longer than the deadline, prints it with the calls
// before it and the seed, and aborts the process. The deadline counts the program thread's
// processor time, so that a machine busy with other work does not pass for a hang; a call that
// waits without using the processor is caught when it has taken 12 deadlines of wall time.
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
  const std::chrono::milliseconds wall_deadline_;
  // Set once when the harness ends. Writer: the destructor (program thread). Reader: the watchdog.
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace fuzz
