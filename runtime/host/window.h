// The desktop window: opening it with its OpenGL context, the windowing main loop of the window
// thread, and the platform's ways of showing message boxes and of ending the process.
#pragma once

namespace rt {

// Installs the message box presenter and the process ender of the window layer. Called by the
// window thread (the process's first thread) early in start-up; that thread becomes the one that
// tears the window down when the process ends.
void install_window_seams();

enum class window_opening {
  opened,
  no_display,       // no display, or no window or OpenGL context on it
  scale_too_large,  // the window scale asked for does not fit the desktop
};

// Opens the window: titled "Untitled", a client area of 640 by 400 times the window scale,
// double-buffered RGBA with a depth buffer, not resizable by the user; then the OpenGL loader (its
// failure is an alert, and start-up goes on) and the callbacks. When it is not opened, one line
// on standard error says why, and nothing else has been printed: the display back-ends tried are
// X11, and Wayland only where WAYLAND_DISPLAY names a Wayland display.
window_opening open_window();

// The windowing main loop of the window thread: it sleeps until an event comes (from the display,
// or a wake from another thread: a new frame, a box closed, the end) and presents when needed.
// Returns only if the loop ever ends (it does not in normal operation).
int run_window_loop();

}  // namespace rt
