// The start of a session, one place for the window's start-up (run_process) and for the replays
// without a window (run_timedemo, and the tests that replay what they recorded): the run-time's
// lists, the program's command line and the clock base (live, and then recorded as the session
// goes, or taken from a recording), the journal joined to the layers above, and the first screen.
#pragma once

#include <string>

namespace rt {

struct parsed_command_line;

// The program's arguments (after the program name, the host options taken out), joined by single
// spaces (chain hand-over tag removed); a replay's are the recorded ones.
extern std::string command_line;

// The image table, conventional memory, the strings and the key buffer.
void prepare_runtime_lists();

// The command line and the clock base: a replay's from its recording; otherwise the arguments
// (after the chain hand-over, whose file lies in `program_directory`) and the clock at the turn
// of a wall-clock second, which a recording asked for by `parsed` then starts with.
void take_command_line_and_clock(const parsed_command_line& parsed, const std::string& program_directory);

// A replay's command line and clock base, taken from its recording.
void take_recorded_command_line_and_clock();

// The journal's pieces from the layers above: the checkpoints' page hash, and the message boxes
// and the process end through the journal.
void connect_journal();

// The palettes, the fonts and the initial 80 by 25 text screen.
void prepare_first_screen();

// A replay's whole start without a window, in start-up's order: the lists, the recording's
// command line and clock base, the journal, the first screen.
void prepare_runtime_from_recording();

}  // namespace rt
