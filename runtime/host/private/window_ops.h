// What the presentation asks of the window layer. Window thread only.
#pragma once

namespace rt {

// Asks for present_frame; requests made before it runs are coalesced into one call.
void request_redisplay();

// Asks for a client area of width by height pixels; window_resized follows with the new size.
// Leaves full screen first when the window is in full screen.
void request_client_size(int width, int height);

// Enters full screen on the window's display; window_resized follows with the screen size.
void enter_full_screen();

// Shows the drawn picture (double buffering).
void swap_window_buffers();

}  // namespace rt
