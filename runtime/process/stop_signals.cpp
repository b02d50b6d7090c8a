#include "runtime/process/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/graphics/screen_handover.h"

namespace rt {

namespace {

// Both words are lock-free atomics, so loading and storing them is safe in a signal handler.
static_assert(std::atomic<int>::is_always_lock_free);

bool started_ignored(int signal_number) {
  struct sigaction current {};
  return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void install(int signal_number) {
  struct sigaction action {};
  action.sa_handler = stop_signal_received;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the interrupted thread carries on; the frame thread ends the process
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void stop_signal_received(int) {
  close_request.store(1);
  if (frame_loop_started.load() == 0) _exit(exit_code_ok);
}

void install_stop_signal_handlers() {
  install(SIGINT);
  install(SIGTERM);
  if (!started_ignored(SIGHUP)) install(SIGHUP);
}

}  // namespace rt
