// Where a frame goes in the client area, and the choice of the slot to present: pure functions,
// and the one step that applies a choice to the shared frame slots.
#pragma once

#include <cstdint>

namespace rt {

struct frame_fit {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;  // inclusive client pixels
  float scale_x = 0.0f, scale_y = 0.0f;
  int letterbox_side = 0;                 // 0 none, 1 bars left and right, 2 bars top and bottom
  int smoothing = 0;                      // 1: linear filtering
};

// Fits a frame_width by frame_height frame into a client_width by client_height client area.
// Scaling happens in full screen only (mode 1 stretched, mode 2 aspect kept); smoothing only in
// full screen. A client area or frame without pixels (a minimised window) gives an empty
// rectangle and zero scales.
frame_fit fit_frame(int client_width, int client_height, int frame_width, int frame_height,
                    int fullscreen_mode, int smooth_scaling);

struct window_rect {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive client pixels
};

// Maps the frame-pixel rectangle (xa, ya)-(xb, yb) through the fit; a partly covered pixel counts.
window_rect map_to_window(const frame_fit& fit, float xa, float ya, float xb, float yb);

// What present_frame sees of one frame slot.
struct slot_view {
  int state = 1;
  std::uint64_t frame_number = 0;
};

struct slot_plan {
  int chosen = -1;               // slot to present, -1 = nothing to present
  bool newer = false;            // true: chosen is a ready slot that becomes displayed
  unsigned release_mask = 0;     // bit i: slot i (ready or displayed, older than chosen) is freed
};

// Chooses among the three slots: the ready slot with the highest frame number above the displayed
// slot's, else the displayed slot; with a newer choice every older ready or displayed slot is freed.
slot_plan plan_presentation(const slot_view (&slots)[3]);

struct presentation_choice {
  int slot = -1;       // the displayed slot to present, -1 = none
  bool newer = false;  // it became displayed just now
};

// Window thread: chooses the slot to present from frame_slots and moves the slots. The chosen
// ready slot becomes displayed by a compare-and-exchange (the frame thread may take the same
// ready slot for a new frame; then the choice is made again); older displayed slots become free,
// and so do older ready slots, each first held by a compare-and-exchange and its frame number
// checked again (the frame thread may have composed a newer frame in it meanwhile).
presentation_choice take_slot_for_presentation();

}  // namespace rt
