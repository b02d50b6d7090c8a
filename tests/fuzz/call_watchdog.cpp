#include "fuzz/call_watchdog.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

constexpr std::chrono::milliseconds look_interval{20};

}  // namespace

call_watchdog::call_watchdog(call_log& log, std::chrono::milliseconds deadline)
    : log_(log), deadline_(deadline), thread_([this] { watch(); }) {}

call_watchdog::~call_watchdog() {
  stopping_.store(true);
  thread_.join();
}

void call_watchdog::watch() {
  while (!stopping_.load()) {
    std::this_thread::sleep_for(look_interval);
    const std::uint64_t call = log_.running_call();
    if (call == 0 || log_.running_for() <= deadline_) continue;
    // Still the same call: the program thread has not moved on while we looked.
    if (log_.running_call() != call) continue;
    std::fprintf(stderr, "runtime_fuzz: FINDING: call %llu has run longer than the %lld ms deadline\n",
                 static_cast<unsigned long long>(call), static_cast<long long>(deadline_.count()));
    std::fflush(stderr);
    log_.dump(STDERR_FILENO, true);
    std::abort();
  }
}

}  // namespace fuzz
