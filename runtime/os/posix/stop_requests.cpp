#include "runtime/os/stop_requests.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <initializer_list>

namespace rt::os {

namespace {

// The handlers given, set on the first thread in start-up before any signal is taken; read in the
// signal handlers.
std::atomic<stop_handler> stop_handler_set{nullptr};
std::atomic<fault_handler> fault_handler_set{nullptr};
static_assert(std::atomic<stop_handler>::is_always_lock_free && std::atomic<fault_handler>::is_always_lock_free,
              "the signal handlers load them");

void stop_signal(int) {
  const stop_handler stop = stop_handler_set.load();
  if (stop != nullptr) stop();
}

// Writes out, then lets the signal do what it does by default.
void fault_signal(int signal_number) {
  const fault_handler write_out = fault_handler_set.load();
  if (write_out != nullptr) write_out();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

bool started_ignored(int signal_number) {
  struct sigaction current {};
  return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void on_stop_request(stop_handler stop) {
  stop_handler_set.store(stop);
  // SA_RESTART: the interrupted thread carries on; the handler's owner ends the process.
  install(SIGINT, stop_signal, SA_RESTART);
  install(SIGTERM, stop_signal, SA_RESTART);
  if (!started_ignored(SIGHUP)) install(SIGHUP, stop_signal, SA_RESTART);
}

void on_fatal_fault(fault_handler write_out) {
  fault_handler_set.store(write_out);
  for (const int signal_number : {SIGSEGV, SIGBUS, SIGILL, SIGABRT}) install(signal_number, fault_signal, SA_RESETHAND);
}

void exit_at_once(int exit_code) { _exit(exit_code); }

}  // namespace rt::os
