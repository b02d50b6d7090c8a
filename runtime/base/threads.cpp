#include "runtime/base/threads.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "runtime/base/flags.h"
#include "runtime/base/wakeups.h"

namespace rt {

void sleep_ms(int delay_ms) {
  if (delay_ms <= 0) {
    yield_processor();
    return;
  }
  timespec delay{delay_ms / 1000, static_cast<long>(delay_ms % 1000) * 1000000L};
  while (nanosleep(&delay, &delay) != 0) {}
}

void yield_processor() { sched_yield(); }

void name_this_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

void park_program_thread() {
  threads_done.fetch_or(1);
  threads_done.notify_all();
  wait_for_program_stop();
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace rt
