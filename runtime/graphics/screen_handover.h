// The hand-over between the program thread, which changes the screen, and the display host's
// frame composer, which reads it: the words both sides share and the program thread's side of
// the screen-change hand-over. The display host reads these words; nothing here calls it.
#pragma once

#include <atomic>

namespace rt {

// The screen-change hand-over: 0 idle, 1 requested by the program thread (set_screen_mode),
// 2 granted by the frame thread (compose_frame), back to 0 by the program thread.
extern std::atomic<int> mode_switch_state;

// 1 while the screen is hidden. Written at start-up only (always 0 here). Readers: start-up,
// compose_frame, end_program.
extern std::atomic<int> screen_hidden;

// 1, 0 or -1: whether the frame thread composes frames. Starts at 1; end_program sets 1.
// Readers: the frame thread, compose_frame, begin_screen_change.
extern std::atomic<int> auto_display;

// 1 once the frame thread is about to run. Writer: the window thread at start-up, just before
// it creates the frame thread. Readers: set_screen_mode (asks for the hand-over only when 1), the
// stop-signal handler (any thread; before the frame thread runs it ends the process itself).
extern std::atomic<int> frame_loop_started;

// 1 while the composer's caches describe display_image. Writers: set_screen_mode and font changes
// (program thread) set 0, compose_frame (frame thread) sets 1 after each built frame.
extern std::atomic<int> screen_changed;

// Whether the display host's frame composer is running, so screen replacements need the hand-over.
bool display_host_running();

// The screen-change hand-over: while it is held the frame composer stays away from the screen, so
// pages may be freed and replaced. begin sleeps until the composer grants it (the grant wakes
// it); both do nothing when the display host is not running. If the system begins to end while
// waiting, the program thread parks there.
void begin_screen_change();
void end_screen_change();

}  // namespace rt
