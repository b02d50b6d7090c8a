// Presentation of the newest frame in the window through the platform (port/platform.h): what to
// draw and where, and the full-screen state with its steps (Alt+Enter asks for the next one).
//
// The window thread presents when there is something to show: a new frame (the frame thread
// wakes it), a damaged or resized window, a full-screen change, the end of a pause that held a
// picture back. Between those it sleeps in its event loop.
//
// Everything here runs on the window thread only (the keyboard handlers run there too), except
// where a comment names another reader.
#pragma once

#include <atomic>

namespace rt {

// 0 windowed, 1 full screen stretched, 2 full screen keeping the frame's aspect ratio.
// Writer: present_frame. Readers: present_frame and step_full_screen. All on the window thread;
// atomics so that tests on other threads may look.
extern std::atomic<int> fullscreen_mode;
// The mode asked for, -1 = none. Writers: step_full_screen and start_in_full_screen ask,
// present_frame consumes (window thread; start-up before the window opens). Initially -1.
extern std::atomic<int> fullscreen_request;
// 1: linear filtering when the frame is scaled in full screen. Writer: step_full_screen.
// Reader: present_frame. Both on the window thread.
extern std::atomic<int> smooth_scaling;

// 1: a window fills its client area with the frame, aspect kept, where the largest whole multiple
// would leave more than a quarter of that unused (fit_frame's fill_sparse_window). Writer: the
// platform (a page on a touch screen; window thread). Reader: present_frame (window thread).
extern std::atomic<int> fill_sparse_window;

// The window's size in times the screen's size, 1 and up: --scale, or 0 until open_window has
// chosen the desktop's own scale. Writers: start-up (set_display_host_options, before the window
// opens) and open_window (window thread, before the first presentation). Readers: open_window and
// present_frame (window thread), which size the window to the frame's size times this at each
// screen-mode change.
extern std::atomic<int> window_scale;

// The window scale the player chose by sizing the window by hand (dragging its border,
// maximising): the largest whole multiple of the frame that its client area holds. 0 until the
// player sizes it so differently from window_scale. Writer: present_frame (window thread).
// Readers: the window room, to remember the choice at the process's end (any thread).
extern std::atomic<int> chosen_window_scale;
// How many times Alt+Enter stepped the full-screen state. Writer: step_full_screen (window
// thread). Readers: the window room, to remember the choice at the process's end (any thread).
extern std::atomic<int> full_screen_steps;

// Presents the newest ready frame (or the displayed one again) through the platform. True when
// it asked the window for a new size or state and wants to present again soon.
bool present_frame();

// Alt+Enter: asks for the next full-screen state and forces a whole frame. The states go:
// windowed -> stretched -> stretched and smoothed -> aspect kept -> aspect kept and smoothed ->
// windowed (smoothing still on) -> stretched (smoothing off) ... A request still pending is
// stepped from; when the step comes back to the mode shown, no request is left.
void step_full_screen();

// Start-up, before the window opens: the first presentation goes to full screen, stretched (the
// first step from windowed).
void start_in_full_screen();

// Window thread, after its events: true when present_frame has work that no new frame will bring,
// a full-screen request to carry out or a picture a pause kept from the screen.
bool presentation_pending();

// The client area is now width by height pixels.
void window_resized(int width, int height);

// The window's picture was damaged (uncovered after another window, such as a message box, went
// away): the next present_frame draws the displayed frame again even if no newer one is ready.
void window_exposed();

}  // namespace rt
