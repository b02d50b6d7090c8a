// The desktop window: opening it with its OpenGL context, the windowing main loop of the window
// thread, and the platform's ways of showing message boxes and of ending the process.
#pragma once

namespace rt {

// Installs the message box presenter and the process ender of the window layer. Called by the
// window thread (the process's first thread) early in start-up; that thread becomes the one that
// tears the window down when the process ends.
void install_window_seams();

// Start-up, on the first thread before any other thread starts: whether a window `scale` times
// the largest screen (640 by 480) fits the desktop; when it does not, one line on standard error
// says so. True when it fits, and when there is no display to ask (open_window then says so).
bool window_scale_fits_desktop(int scale);

// Opens the window: titled "Untitled", a client area of 640 by 400 times the window scale,
// double-buffered RGBA with a depth buffer, not resizable by the user; then the OpenGL loader (its
// failure is an alert, and start-up goes on) and the callbacks. When it is not opened, one line
// on standard error says why (false), and nothing else has been printed: the display back-ends tried are
// X11, and Wayland only where WAYLAND_DISPLAY names a Wayland display.
bool open_window();

// The windowing main loop of the window thread: it sleeps until an event comes (from the display,
// or a wake from another thread: a new frame, a box closed, the end) and presents when needed.
// Returns only if the loop ever ends (it does not in normal operation).
int run_window_loop();

}  // namespace rt
