// Requests that other threads send to the window thread's event loop.
#pragma once

namespace rt {

// Raise the game window to the top again (after a message box closed). Any thread.
void request_window_raise();

}  // namespace rt
