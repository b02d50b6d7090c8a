/*
 * Runs a thread that samples the call log about every 20 ms, from construction until the
 * destructor sets stopping_ and joins it, and that aborts the process when a call is past either
 * limit.
 */
#include "fuzz/call_watchdog.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

constexpr std::chrono::milliseconds look_interval{20};

}  // namespace

// A deadline of 500 ms gives a wall limit of 6000 ms. thread_ is declared last, so watch() starts
// with the other members already built.
call_watchdog::call_watchdog(call_log& log, std::chrono::milliseconds deadline)
    : log_(log), deadline_(deadline), wall_deadline_(deadline * 12), thread_([this] { watch(); }) {}

call_watchdog::~call_watchdog() {
  stopping_.store(true);
  thread_.join();
}

void call_watchdog::watch() {
  while (!stopping_.load()) {
    std::this_thread::sleep_for(look_interval);
    const std::uint64_t call = log_.running_call();
    if (call == 0) continue;
    const bool over_processor = log_.running_processor_time() > deadline_;
    const bool over_wall = log_.running_for() > wall_deadline_;
    // Still the same call: the program thread has not moved on while we looked.
    if ((!over_processor && !over_wall) || log_.running_call() != call) continue;
    std::fprintf(stderr, "runtime_fuzz: FINDING: call %llu has run longer than %lld ms of %s\n",
                 static_cast<unsigned long long>(call),
                 static_cast<long long>((over_processor ? deadline_ : wall_deadline_).count()),
                 over_processor ? "processor time" : "wall time");
    std::fflush(stderr);
    // Takes the log's lock, since the program thread may be entering its next call.
    log_.dump(STDERR_FILENO, true);
    std::abort();
  }
}

}  // namespace fuzz
