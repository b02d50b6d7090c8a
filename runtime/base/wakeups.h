// Waking sleeping threads: the program thread's idle waits and the exit's stop signal.
//
// A thread with nothing to do sleeps until something it waits for happens, and whoever makes it
// happen wakes it. The program thread's idle waits (a program loop that only polls for keys or
// the clock, a screen change waiting for its hand-over, the closing prompt) end at their
// deadline or at the first wake_program_thread after the caller last looked for work. The event
// thread and a parked program thread sleep until the exit begins.
#pragma once

#include <chrono>
#include <cstdint>

namespace rt {

using steady_time = std::chrono::steady_clock::time_point;

// The number of program-thread wakes so far. Read it before looking for work and pass it to
// idle_wait_until: a wake that came after the look then ends the wait at once. Any thread.
std::uint64_t program_wakes();

// Ends the program thread's idle wait now: a key arrived, a statement check or a screen hand-over
// waits for it. Any thread; one system call.
void wake_program_thread();

// Sleeps until `deadline`, or until a wake counted after `seen_wakes`. True when woken.
bool idle_wait_until(steady_time deadline, std::uint64_t seen_wakes);

// Program thread: it took a key. Its next idle wait (it has answered the key and waits again)
// first wakes the frame thread's sleep in sleep_until_answer.
void note_answer_coming();

// Frame thread: sleeps until `deadline`, or until the program thread went idle after taking a
// key. True when woken so (the answer is taken: the next call sleeps again).
bool sleep_until_answer(steady_time deadline);

// Sets check_pending and wakes the program thread: how another thread asks for its attention.
void request_statement_check();

// The exit begins: sets stop_program and check_pending and wakes the program thread and every
// thread in wait_for_program_stop. Any thread; the only way stop_program is set.
void begin_program_stop();

// Sleeps until begin_program_stop was called (at once if it was).
void wait_for_program_stop();

}  // namespace rt
