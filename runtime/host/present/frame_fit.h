// Where a frame goes in the client area and what size the window is asked for: pure functions
// of the client area, the frame's size, the full-screen state and the desktop's size.
#pragma once

namespace rt {

struct frame_fit {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;  // inclusive client pixels
  float scale_x = 0.0f, scale_y = 0.0f;
  int letterbox_side = 0;  // 0 none; bars 1 left and right, 2 top and bottom, 3 on all four sides
  int smoothing = 0;       // 1: linear filtering
};

// Fits a frame_width by frame_height frame into a client_width by client_height client area.
// Full screen stretches (mode 1) or keeps the aspect (mode 2), smoothed as smooth_scaling says. A
// window (mode 0) shows the frame at the largest whole multiple of its size that the client area
// holds, in its middle, so that every frame pixel is a square of whole client pixels (a window
// of exactly that many times the frame shows it without bars); one smaller than the frame shows
// it shrunk with its aspect kept. Never smoothed in a window. A client area or frame without
// pixels (a minimised window) gives an empty rectangle and zero scales.
//
// With `fill_sparse_window`, a window whose largest whole multiple covers less than three
// quarters of what the frame would cover with its aspect kept shows it aspect kept instead (a
// phone's page, where one multiple leaves most of the screen black); still never smoothed.
frame_fit fit_frame(int client_width, int client_height, int frame_width, int frame_height, int fullscreen_mode,
                    int smooth_scaling, bool fill_sparse_window = false);

struct window_rect {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive client pixels
};

// Maps the frame-pixel rectangle (xa, ya)-(xb, yb) through the fit; a partly covered pixel counts.
window_rect map_to_window(const frame_fit& fit, float xa, float ya, float xb, float yb);

// The window's size and full-screen state as present_frame keeps them.
struct window_sizing {
  int fullscreen_mode = 0;      // 0 windowed, 1 stretched, 2 aspect kept
  int fullscreen_request = -1;  // wanted mode, -1 = none
  int resize_in_flight = 1;     // a size was asked for and window_resized has not followed yet
  int client_width = 640, client_height = 400;
  int target_width = 640, target_height = 400;
  int window_scale = 1;  // a window is the frame's size times this
};

// What the window layer is to be asked for.
struct window_requests {
  bool resize = false;  // a client area of width by height
  int width = 0, height = 0;
  bool enter_full_screen = false;
  bool redisplay = false;
};

// Windowed sizing to the frame and one step of full-screen change, for a frame of frame_width by
// frame_height: a window is sized to the frame's size times the window scale whenever that size
// changes (a screen-mode change), and keeps any size the player gives it in between; a
// full-screen request is carried out once no resize is in flight, and leaving full screen asks
// for the frame's size times the scale again.
window_requests plan_window_sizing(window_sizing& state, int frame_width, int frame_height);

// The largest window scale whose window fits a desktop of desktop_width by desktop_height pixels
// for the largest standard screen (640 by 480); 1 at least, whatever the desktop.
int largest_window_scale(int desktop_width, int desktop_height);

// The scale a window opens at on a desktop of desktop_width by desktop_height usable pixels that
// asks for `asked_scale`: that scale (1 at least), as far as the window fits.
int window_scale_for_desktop(int asked_scale, int desktop_width, int desktop_height);

}  // namespace rt
