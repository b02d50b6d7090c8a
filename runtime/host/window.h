// The desktop window: opening it with its OpenGL context, the windowing main loop of the window
// thread, and the platform's ways of showing message boxes and of ending the process.
#pragma once

namespace rt {

// Installs the message box presenter and the process ender of the window layer. Called by the
// window thread (the process's first thread) early in start-up; that thread becomes the one that
// tears the window down when the process ends.
void install_window_seams();

// Opens the window: titled "Untitled", a client area of 640 by 400, double-buffered RGBA with a
// depth buffer, not resizable by the user; then the OpenGL loader (its failure is an alert, and
// start-up goes on) and the callbacks. False, after one line on standard error saying why, when
// the window or its OpenGL context cannot be had.
bool open_window();

// The windowing main loop of the window thread: it sleeps until an event comes (from the display,
// or a wake from another thread: a new frame, a box closed, the end) and presents when needed.
// Returns only if the loop ever ends (it does not in normal operation).
int run_window_loop();

}  // namespace rt
