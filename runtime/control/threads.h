// Sleeping and parking: the only ways the run-time's threads wait for each other.
#pragma once

namespace rt {

// Sleeps `delay_ms` milliseconds; 0 gives the processor away once (a zero-length sleep).
void sleep_ms(int delay_ms);

// Program thread only: marks the program thread as parked (bit 1 of threads_done), waits in
// steps of 16 ms until stop_program is set and then for ever; the process ends around it.
[[noreturn]] void park_program_thread();

}  // namespace rt
