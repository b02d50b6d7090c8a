#include "runtime/os/stop_requests.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace rt::os {

namespace {

// The handlers given, set on the first thread in start-up; read on the console's control thread,
// in the exception filter and in the abort signal's handler.
std::atomic<stop_handler> stop_handler_set{nullptr};
std::atomic<fault_handler> fault_handler_set{nullptr};

// Runs on a thread the system starts for the event. Ctrl+C and Ctrl+Break are taken and the
// program ends itself; after the console's close, a log-off or a shut-down the system ends the
// process as soon as the handler returns, so the handler waits for the program to end first
// (the system's own limit, a few seconds, still holds).
BOOL WINAPI console_control(DWORD event) {
  const stop_handler stop = stop_handler_set.load();
  if (stop == nullptr) return FALSE;
  stop();
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(INFINITE);
  return TRUE;
}

LONG WINAPI last_chance(EXCEPTION_POINTERS*) {
  const fault_handler write_out = fault_handler_set.load();
  if (write_out != nullptr) write_out();
  return EXCEPTION_CONTINUE_SEARCH;
}

void abort_signal(int signal_number) {
  const fault_handler write_out = fault_handler_set.load();
  if (write_out != nullptr) write_out();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

void on_stop_request(stop_handler stop) {
  stop_handler_set.store(stop);
  SetConsoleCtrlHandler(console_control, TRUE);
}

void on_fatal_fault(fault_handler write_out) {
  fault_handler_set.store(write_out);
  SetUnhandledExceptionFilter(last_chance);
  std::signal(SIGABRT, abort_signal);
}

void exit_at_once(int exit_code) {
  // TerminateProcess, not ExitProcess: no library's detach code runs, as with _exit.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exit_code));
  for (;;) Sleep(INFINITE);
}

}  // namespace rt::os
