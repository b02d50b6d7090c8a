// Requests that other threads send to the window thread's event loop.
#pragma once

namespace rt {

// Raise the game window to the top again (after a message box closed). Any thread.
void request_window_raise();

// Present again: a new frame is ready (frame thread) or hardware images wait to be freed (any
// thread). The window thread, asleep in its event loop, wakes and runs present_frame.
void request_presentation();

}  // namespace rt
