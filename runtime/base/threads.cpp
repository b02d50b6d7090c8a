/*
 * Builds the waits on the standard library; a zero or negative delay yields instead of sleeping.
 */
#include "runtime/base/threads.h"

#include <chrono>
#include <thread>

#include "runtime/base/flags.h"
#include "runtime/base/wakeups.h"
#include "runtime/os/thread_names.h"

namespace rt {

void sleep_ms(int delay_ms) {
  if (delay_ms <= 0) {
    yield_processor();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
}

void yield_processor() { std::this_thread::yield(); }

void name_this_thread(const char* name) { os::name_this_thread(name); }

void park_program_thread() {
  // The bit is set before the notify, so a woken waiter finds it; fetch_or keeps the event
  // thread's bit.
  threads_done.fetch_or(1);
  threads_done.notify_all();
  wait_for_program_stop();
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace rt
