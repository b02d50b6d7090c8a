// The ways the process is asked to end from outside (Ctrl+C or Ctrl+Break in its terminal or
// console, the terminal closed, a termination signal, the session ending), and ending at once.
#pragma once

namespace rt::os {

// A stop request's handler. It runs in a signal handler or on a thread of the system's own, so it
// may only load and store lock-free atomics and call exit_at_once.
using stop_handler = void (*)();

// Calls `stop` on every request to end: SIGINT, SIGTERM and SIGHUP on POSIX systems (SIGINT and
// SIGTERM even when the process started with them ignored; SIGHUP started ignored, as nohup starts
// a program, stays ignored); on Windows the console's Ctrl+C, Ctrl+Break and close, and the log-off
// and shut-down of the session. Where the system ends the process once the handler returns (the
// console closed, the session ending), the handler's thread waits for the process to end itself.
void on_stop_request(stop_handler stop);

// A fatal fault's handler (an invalid access, an illegal instruction, an abort): it runs in a
// signal handler or the last-chance exception filter and may only write out what it holds.
using fault_handler = void (*)();

// Calls `write_out` before the fault ends the process as it would have without it.
void on_fatal_fault(fault_handler write_out);

// Ends the process at once with `exit_code`: no destructors, no handlers, no flush of C streams.
[[noreturn]] void exit_at_once(int exit_code);

}  // namespace rt::os
