// The display host as start-up sees it. Start-up prepares the host first and starts it last, on
// the process's first thread, which becomes the window thread. The frame thread's two
// operations are compose_frame (compose_frame.h) and lock_key_sync (keyboard.h).
#pragma once

#include <string>

#include "runtime/host/port/platform.h"

namespace rt {

// First thing in the process: installs `built` (the platform the build links, port/platform.h)
// and lets it look at the start (a start of the executable as the platform's helper ends here).
void take_process_start(const host_platform& built, int argc, char** argv);

// Prepares the host before the run-time's state: the window's message boxes and process end, the
// frame slots, and the platform's own state with its hardware images (installed as the image
// table's texture operations). False when the platform's memory could not be had.
bool prepare_display_host();

// What the player chose in the window during the run, kept for the next start.
struct window_choice {
  bool full_screen_chosen = false;  // Alt+Enter was pressed
  bool full_screen = false;         // ... and the window was in full screen (or on its way) at the end
  int window_scale = 0;             // the scale the player sized the window to by hand; 0: none
};

// Keeps a window_choice (writes it where the next start finds it). Called once, at the process's
// end, on the thread that ends it, when the player chose something.
using window_choice_keeper = void (*)(const window_choice& choice);

// What the command line asked of the host (see runtime/process/host_options.h).
struct display_host_options {
  bool start_full_screen = false;  // the first full-screen step of Alt+Enter from the start
  int window_scale = 0;            // the window at this many times the screen's size; 0: the
                                   // scale the desktop asks for (Xft.dpi, GDK_SCALE) as far as it fits
  int screenshot_directory = -1;   // an open folder descriptor for Print Screen; -1 = none
  std::string screenshot_name_prefix = "screenshot";  // file names "<prefix>-YYYYMMDD-HHMMSS.png"
  window_choice_keeper keep_window_choice = nullptr;  // null: the player's choices are forgotten
  int pad_dead_zone_percent = 25;                     // the part of a pad's stick travel that counts as no push
  std::string pad_mapping_file;  // the player's pad mappings, read after the platform's; empty: none
};

// Start-up, before run_display_host: takes the options over (and the folder descriptor with them).
void set_display_host_options(const display_host_options& options);

// Start-up, before any thread starts: whether a window of this scale fits the desktop (one line
// on standard error when it does not). True also when no display answers.
bool display_host_window_fits(int window_scale);
// Start-up: the largest window scale the desktop holds, quietly; 0 when no display answers.
int display_host_largest_window_scale();

// Starts the host on this thread: opens the window ("Untitled", 640 by 400 times the window
// scale, resizable) and runs the platform's event loop. Without a display the process
// ends with exit_code_no_display after one line on standard error. Returns only if the loop
// ever ends.
int run_display_host();

}  // namespace rt
