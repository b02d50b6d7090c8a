// The shared words through which the four threads hand work to each other.
//
// A thread sets a word, and the side that waits for it either looks at its next natural point
// (the program thread after each statement, the frame thread at each pass) or sleeps until it is
// woken (wakeups.h). Each word is atomic; the comment on each names its writers and its readers.
// A thread that wants the program thread's attention sets its own word first and
// check_pending second, so the program thread never sees the request before its reason.
#pragma once

#include <atomic>
#include <cstdint>

namespace rt {

// 1 while the program thread should call statement_check after its current statement.
// Writers: record_error, the exit sequence (frame thread), the Pause key (window thread),
// the event thread; cleared by statement_check. Reader: the program thread.
extern std::atomic<int> check_pending;

// 1 once the program asked to end. Writers: end_program and the No answer of report_error
// (program thread), Ctrl+Break (window thread). Reader: the frame thread.
extern std::atomic<std::uint8_t> exit_requested;

// 1 once the window's close button was pressed, or a signal asked the process to stop. Writers:
// the window thread, the stop-signal handler (any thread). Reader: the frame thread.
extern std::atomic<int> close_request;

// 1 once the exit has begun. Writer: begin_program_stop (the frame thread). Readers: statement_check, end_program
// and other waits of the program thread, the event thread.
extern std::atomic<std::uint8_t> stop_program;

// 1 while the program is paused. Writer: the keyboard handlers (window thread).
// Readers: statement_check (program thread), present_frame (window thread).
extern std::atomic<std::uint8_t> pause_state;

// Bit 1: the program thread has parked (park_program_thread). Bit 2: the event thread ended.
// Writers: those two threads. Readers: the frame thread's exit sequence (waits for 3), and a
// headless replay's caller (waits on it for bit 1; the program thread notifies when it parks).
extern std::atomic<int> threads_done;

}  // namespace rt
