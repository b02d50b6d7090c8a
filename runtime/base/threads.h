// Sleeping, yielding and parking: the plain ways the run-time's threads wait.
#pragma once

namespace rt {

// Sleeps `delay_ms` milliseconds; 0 is a bare yield (see yield_processor).
void sleep_ms(int delay_ms);

// Gives the processor to another thread that is ready to run; returns at once when none is.
void yield_processor();

// Names the calling thread for the system's process tools (at most 15 characters are kept).
void name_this_thread(const char* name);

// Program thread only: marks the program thread as parked (bit 1 of threads_done) and sleeps
// until stop_program is set, then for ever; the process ends around it.
[[noreturn]] void park_program_thread();

}  // namespace rt
