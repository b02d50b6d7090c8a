// How often a thread has slept: the times it blocked until something woke it (its voluntary
// context switches, as Linux counts them in /proc). A thread that polls with sleeps in between
// blocks in every sleep; one that spins or works never does. Tests wait on these counts instead
// of waiting a length of time, and read them for threads of their own process or of a program
// they started.
#pragma once

#include <sys/types.h>

#include <string>

namespace test_support {

// The calling thread's id (its task id in /proc).
pid_t this_thread_id();

// How often the calling thread has blocked so far. A single system call, cheap enough to read
// between the polls of a loop without slowing it.
long this_thread_sleeps();

// The id of the thread of process `process` named `name` (as the run-time names its threads:
// "program", "frame", "event"); 0 when there is none.
pid_t thread_named(pid_t process, const std::string& name);

// How often thread `thread` of process `process` has blocked so far; -1 when it cannot be read
// (the thread or the process ended).
long thread_sleeps(pid_t process, pid_t thread);

}  // namespace test_support
