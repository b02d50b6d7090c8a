// The process entry: start-up in its fixed order, the four threads, and the end of the process.
#pragma once

#include "runtime/process/process_threads.h"

namespace rt {

// Runs the whole system with `main_program` as the program: prepares the run-time, starts the
// program, event and frame threads, opens the window and runs the windowing main loop on the
// calling thread. Ends the process with exit code 1 when no window can be had; returns 0 only
// if the windowing main loop returns.
int run_process(int argc, char** argv, main_program_fn main_program);

}  // namespace rt
