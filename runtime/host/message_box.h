// The platform's message box, installed at start-up as the run-time's presenter.
//
// A box is shown by a helper process: the program's own executable started again with
// message_box_helper_argument, which shows the one box and reports the button pressed in its exit
// status. run_process recognises that argument first thing, so only executables whose main goes
// through run_process may install this presenter (tests install their own). The window thread
// keeps drawing meanwhile, the box shares no display connection or lock with the threads of the
// program, and it can be taken down with the process when the program ends while the box is open.
// Whichever opens first, the box or the game window, the box is then held above the window with
// the keyboard focus until it is answered (private/box_keeper.h), with or without a window manager.
#pragma once

#include <atomic>
#include <string>

#include "runtime/base/errors.h"

namespace rt {

// Shows a box above the game window (or before it opens) and waits for its answer: OK for the OK styles; Yes (the
// Return default) and No (the Escape default) for the Yes/No style. `failed` when no box could be
// shown (the box is then written to standard error). Any thread. After the box closes the game
// window is raised again (without a window manager nothing else would bring it back to the top).
message_answer present_message_box(const std::string& text, const std::string& title, message_style style);

// The first argument that makes a start of the executable a message-box helper.
inline constexpr const char* message_box_helper_argument = "--skellwarden-message-box-helper";

// Whether this start of the executable is a message-box helper.
bool is_message_box_helper(int argc, char** argv);

// The helper's whole life: shows the box described by its arguments and returns its exit status.
int run_message_box_helper(int argc, char** argv);

// Ends the helper processes of the boxes still open, with the boxes they show. Any thread; used
// when the process ends.
void end_message_box_helpers();

// Called once by the program thread at its start: boxes it shows are then noted below.
void mark_program_thread();

// 1 while the program thread waits for the answer of a box. Writer: present_message_box on the
// program thread. Reader: the frame thread's exit sequence, which cannot wait for that thread to
// reach a statement boundary while a box holds it.
extern std::atomic<int> program_thread_in_message_box;

}  // namespace rt
