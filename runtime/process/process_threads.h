// The threads the process runs besides the window thread: the program thread, which runs the
// program; the event thread, which serves its timed events; and the frame thread, which takes a
// frame about every 32 ms, follows the lock keys in between and carries out the exit.
#pragma once

namespace rt {

// The program run on the program thread. It never returns: it ends through end_program, or the
// program thread parks when the system exits.
using main_program_fn = void (*)();

// The program thread's whole life: named, its journal and floating point set up, the program
// from its first statement, then parked. A main program that returns ends like one that asked to
// end.
[[noreturn]] void run_program_thread(main_program_fn main_program);

// Starts the program, event and frame threads, never joined. The frame thread ends the process
// once the window is closed or the program asks for its end.
void start_process_threads(main_program_fn main_program);

}  // namespace rt
