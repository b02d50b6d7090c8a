/*
 * Waits by sleeping in short steps and looking again.
 */
#include "runtime/control/threads.h"

#include <ctime>

#include "runtime/control/flags.h"

namespace rt {

void sleep_ms(int delay_ms) {
  timespec delay{delay_ms / 1000, static_cast<long>(delay_ms % 1000) * 1000000L};
  // An interrupted nanosleep leaves the remaining time in delay, so the loop sleeps only the rest.
  while (nanosleep(&delay, &delay) != 0) {
  }
}

void park_program_thread() {
  threads_done.fetch_or(1);
  while (stop_program.load() == 0) sleep_ms(16);
  for (;;) sleep_ms(16);
}

}  // namespace rt
