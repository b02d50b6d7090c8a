// The window thread's side of the host: opening the window through the platform, the turn of the
// platform's event loop (ending the process when asked, raising the window, presenting), the
// window's reports, and the end of the process through this thread.
#pragma once

#include "runtime/host/window/display_host.h"

namespace rt {

// Installs the run-time's message box presenter and process ender of the host. Called by the
// window thread (the process's first thread) early in start-up; that thread becomes the one that
// tears the window down when the process ends.
void install_window_seams();

// Start-up: the keeper of the player's window choices at the process's end (null: none).
void set_window_choice_keeper(window_choice_keeper keeper);

// Start-up, on the first thread before any other thread starts: whether a window `scale` times
// the largest screen (640 by 480) fits the desktop; when it does not, one line on standard error
// says so. True when it fits, and when there is no display to ask (open_window then says so).
bool window_scale_fits_desktop(int scale);
// The largest window scale the usable desktop holds; 0 when no display answers.
int desktop_largest_window_scale();

// Opens the window: titled "Untitled", a client area of 640 by 400 times the window scale (the
// desktop's own scale as far as it fits, when start-up chose none). When it is not opened, the
// platform's one line on standard error says why (false), and nothing else has been printed.
bool open_window();

// Runs the platform's event loop on this thread: it sleeps until an event comes (from the display,
// or a wake from another thread: a new frame, a box closed, the end) and presents when needed.
// Returns only if the loop ever ends (it does not in normal operation).
int run_window_loop();

}  // namespace rt
