// Message boxes shown by a helper process: the program's own executable started again with
// message_box_helper_argument, which shows the one box and reports the button pressed in its exit
// status. The window thread keeps drawing meanwhile, the box shares no display connection or lock
// with the threads of the program, and it can be taken down with the process when the program
// ends while the box is open. Whichever opens first, the box or the game window, the box is then
// held above the window with the keyboard focus until it is answered (box_keeper.h), with or
// without a window manager.
#pragma once

#include <string>

#include "runtime/base/errors.h"
#include "runtime/host/port/platform.h"

namespace rt {

// The first argument that makes a start of the executable a message-box helper.
inline constexpr const char* message_box_helper_argument = "--skellwarden-message-box-helper";

// Whether this start of the executable is a message-box helper.
bool is_message_box_helper(int argc, char** argv);

// The helper's whole life: shows the box described by its arguments and returns its exit status.
int run_message_box_helper(int argc, char** argv);

// A start of the executable as a helper shows its box and ends the process here with the box's
// answer as its exit code; any other start returns at once.
void take_message_box_helper_start(int argc, char** argv, port::take_process_start_entry = {});

// Shows the box through a helper and waits for its answer; `failed` when no box could be shown.
// Any thread.
message_answer show_message_box_by_helper(const std::string& text, const std::string& title, message_style style,
                                          port::show_message_box_entry = {});

// Ends the helper processes of the boxes still open, with the boxes they show. Any thread; used
// when the process ends.
void end_message_box_helpers(port::end_message_boxes_entry = {});

}  // namespace rt
