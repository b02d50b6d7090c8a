// What other threads ask of the window thread: each request sets its word and wakes the platform's
// event loop, whose next turn (host_loop_turn) takes it.
#pragma once

namespace rt {

// Present again: a new frame is ready (frame thread), or hardware images wait to be freed (any
// thread). Requests made before the window thread takes them are one.
void request_presentation();

// Raise the window to the top again: a message box closed. Any thread.
void request_window_raise();

// Window thread: whether a request came since it last looked; each look takes it.
bool take_presentation_request();
bool take_raise_request();

}  // namespace rt
