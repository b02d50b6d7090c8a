// The host's message box, installed at start-up as the run-time's presenter: the platform's box
// (port/platform.h) above the game window, the program thread noted while it waits for one, and
// the window raised again once the box has closed.
#pragma once

#include <atomic>
#include <string>

#include "runtime/base/errors.h"

namespace rt {

// Shows a box above the game window (or before it opens) and waits for its answer: OK for the OK
// styles; Yes (the Return default) and No (the Escape default) for the Yes/No style. `failed`
// when no box could be shown (the box is then written to standard error). Any thread. After the
// box closes the game window is raised again (without a window manager nothing else would bring
// it back to the top).
message_answer present_message_box(const std::string& text, const std::string& title, message_style style);

// Called once by the program thread at its start: boxes it shows are then noted below.
void mark_program_thread();

// 1 while the program thread waits for the answer of a box. Writer: present_message_box on the
// program thread. Reader: the frame thread's exit sequence, which cannot wait for that thread to
// reach a statement boundary while a box holds it.
extern std::atomic<int> program_thread_in_message_box;

}  // namespace rt
