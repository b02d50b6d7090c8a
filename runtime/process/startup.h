// The process entry: start-up in its fixed order, the four threads, and the end of the process.
#pragma once

#include <string>
#include <vector>

namespace rt {

// The program run on the program thread. It never returns: it ends through end_program, or the
// program thread parks when the system exits.
using main_program_fn = void (*)();

// Runs the whole system with `main_program` as the program: prepares the run-time, starts the
// program, event and frame threads, opens the window and runs the windowing main loop on the
// calling thread. Ends the process with exit code 1 when no window can be had; returns 0 only
// if the windowing main loop returns.
int run_process(int argc, char** argv, main_program_fn main_program);

// The program's arguments (after the program name, the host options taken out), joined by single
// spaces (chain hand-over tag removed); a replay's are the recorded ones.
extern std::string command_line;

// The pieces of start-up that a run without a window (a timedemo, a test) shares:
// the image table, conventional memory, the strings and the key buffer;
void prepare_runtime_lists();
// a replay's command line and clock base, taken from its recording;
void take_recorded_command_line_and_clock();
// the journal's pieces from the layers above: the checkpoints' page hash, and the message boxes
// and the process end through the journal;
void connect_journal();
// the palettes, the fonts and the initial 80 by 25 text screen;
void prepare_first_screen();
// and the program thread's whole life: named, its journal and floating point set up, the program
// from its first statement, then parked. A main program that returns ends like one that asked to
// end.
[[noreturn]] void run_program_thread(main_program_fn main_program);

// The program's arguments (the host options taken out) joined by single spaces; empty when there
// are none.
std::string join_arguments(const std::vector<std::string>& arguments);

// The directory of an executable's path: the path cut at its last "\", "/" or ":"; a colon stays
// part of the directory ("C:game" gives "C:"), a slash or backslash does not ("/usr/bin/game" gives
// "/usr/bin"; "/game" gives "/"). Empty when the path has no separator.
std::string program_directory_of(const std::string& executable_path);

// The program thread's floating-point set-up, run before its first statement: x87 precision
// control at 64 bits, rounding to nearest, and the floating-point exception signal raising
// critical error 11 ("Division by zero").
void prepare_program_thread_floating_point();

}  // namespace rt
