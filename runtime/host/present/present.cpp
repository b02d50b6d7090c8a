// present_frame, the full-screen steps and the window's size as the window thread sees them.
#include <algorithm>
#include <cstdint>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/host/frame/compose_frame.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/host/frame/latency_probe.h"
#include "runtime/host/frame/layer_order.h"
#include "runtime/host/port/platform.h"
#include "runtime/host/present/frame_fit.h"
#include "runtime/host/present/presentation.h"

namespace rt {

std::atomic<int> fullscreen_mode{0};
std::atomic<int> fullscreen_request{-1};
std::atomic<int> smooth_scaling{0};
std::atomic<int> fill_sparse_window{0};
std::atomic<int> window_scale{1};
std::atomic<int> chosen_window_scale{0};
std::atomic<int> full_screen_steps{0};

namespace {

// Everything the presentation keeps between calls: window thread only, in one place. Nothing
// resets it: it lives as long as the window and its textures. The words it shares with other
// threads are the atomics of presentation.h and the frame slots.
struct presentation_state {
  int client_width = 640;
  int client_height = 400;
  int target_width = 640;  // the client size last asked for a window
  int target_height = 400;
  int resize_in_flight = 1;       // a size was asked for and window_resized has not followed yet
  int reshape_pending = 0;        // the client area changed since the last presentation
  int exposed = 0;                // the picture must be drawn again although no frame is newer
  std::uint64_t shown_frame = 0;  // newest_frame as the last presentation found it
  frame_fit fit;                  // where the frame went in the client area
  bool presenting = false;        // present_frame is running (the re-entry guard's flag)
  bool swap_held_back = false;    // a picture was drawn while paused and never swapped
  bool again = false;             // the window was asked for a new size or state: present again soon
  bool sized_by_player = false;   // the client area changed in a window, with no size asked for
};

presentation_state presentation;

// Sets a flag for as long as it lives, so that a call that finds the flag already set (a
// present_frame reached again from inside itself) turns back; that call leaves the flag to the
// one that set it.
class reentry_guard {
 public:
  explicit reentry_guard(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
  ~reentry_guard() {
    if (entered_) flag_ = false;
  }
  reentry_guard(const reentry_guard&) = delete;
  reentry_guard& operator=(const reentry_guard&) = delete;
  bool entered() const { return entered_; }

 private:
  bool& flag_;
  bool entered_;
};

// Whether there is anything to present: a newer frame, a newest frame not yet shown, a
// full-screen request, a changed or damaged client area, or a picture a pause kept from the
// screen now that the pause is over.
bool presentation_due(const presentation_choice& choice, std::uint64_t newest) {
  const bool held_back_to_show = presentation.swap_held_back && pause_state.load() == 0;
  return newest != presentation.shown_frame || choice.newer || fullscreen_request.load() != -1 ||
         presentation.reshape_pending != 0 || presentation.exposed != 0 || held_back_to_show;
}

// Whether the software screen comes after another layer that is switched on: it is then blended
// over it (never with the layers' own order, in which it comes first).
bool software_screen_drawn_over_another_layer() {
  const int software_layer = layer_order[0].load();
  for (int other = 1; other < 4; ++other) {
    const int layer = layer_order[other].load();
    if (layer != 0 && layer < software_layer) return true;
  }
  return false;
}

// A window the player sized by hand: the scale it holds becomes their choice. A size that only
// restores the scale shown (as the window manager may report on leaving full screen) chooses
// nothing until the player has chosen once.
void note_players_window_scale(int frame_width, int frame_height) {
  if (!presentation.sized_by_player || frame_width <= 0 || frame_height <= 0) return;
  presentation.sized_by_player = false;
  const int held =
      std::max(1, std::min(presentation.client_width / frame_width, presentation.client_height / frame_height));
  if (held != window_scale.load() || chosen_window_scale.load() != 0) chosen_window_scale.store(held);
}

// Carries out a full-screen request and sizes a window to the frame (plan_window_sizing).
void size_window_to_frame(int frame_width, int frame_height) {
  window_sizing sizing;
  sizing.fullscreen_mode = fullscreen_mode.load();
  sizing.fullscreen_request = fullscreen_request.load();
  sizing.resize_in_flight = presentation.resize_in_flight;
  sizing.client_width = presentation.client_width;
  sizing.client_height = presentation.client_height;
  sizing.target_width = presentation.target_width;
  sizing.target_height = presentation.target_height;
  sizing.window_scale = window_scale.load();
  const window_requests requests = plan_window_sizing(sizing, frame_width, frame_height);
  if (requests.enter_full_screen) platform().enter_full_screen();
  if (requests.resize) platform().set_client_size(requests.width, requests.height);
  if (requests.redisplay) presentation.again = true;
  fullscreen_mode.store(sizing.fullscreen_mode);
  fullscreen_request.store(sizing.fullscreen_request);
  presentation.resize_in_flight = sizing.resize_in_flight;
  presentation.target_width = sizing.target_width;
  presentation.target_height = sizing.target_height;
  note_players_window_scale(frame_width, frame_height);
}

// Fits the frame into the client area; true when both have pixels to draw.
bool fit_frame_to_client(int frame_width, int frame_height) {
  presentation.fit = fit_frame(presentation.client_width, presentation.client_height, frame_width, frame_height,
                               fullscreen_mode.load(), smooth_scaling.load(), fill_sparse_window.load() != 0);
  return presentation.client_width > 0 && presentation.client_height > 0 && frame_width > 0 && frame_height > 0;
}

// Where the frame goes and the black bars around it, for the platform to draw.
frame_drawing drawing_of(const frame_slot& slot, bool newer) {
  const frame_fit& fit = presentation.fit;
  frame_drawing drawing;
  const int software_layer = layer_order[0].load();
  drawing.pixels = software_layer >= 1 && software_layer <= 4 ? slot.pixels : nullptr;
  drawing.width = slot.width;
  drawing.height = slot.height;
  drawing.newer = newer;
  drawing.frame_number = slot.frame_number.load();
  drawing.changes_since = slot.changes_since;
  drawing.changed_top = slot.changed_top;
  drawing.changed_bottom = slot.changed_bottom;
  drawing.client_width = presentation.client_width;
  drawing.client_height = presentation.client_height;
  const window_rect rect =
      map_to_window(fit, 0.0f, 0.0f, static_cast<float>(slot.width - 1), static_cast<float>(slot.height - 1));
  drawing.picture = {rect.left, rect.top, rect.right, rect.bottom};
  drawing.smoothing = fit.smoothing != 0;
  drawing.blend_over_below = software_screen_drawn_over_another_layer();
  if (fit.letterbox_side != 0) {
    // Above and below the picture across the whole width, then beside it; empty bars are left out.
    const int width = presentation.client_width;
    const int height = presentation.client_height;
    const client_rect bars[4] = {{0, 0, width - 1, fit.y1 - 1},
                                 {0, fit.y2 + 1, width - 1, height - 1},
                                 {0, fit.y1, fit.x1 - 1, fit.y2},
                                 {fit.x2 + 1, fit.y1, width - 1, fit.y2}};
    for (const client_rect& bar : bars) {
      if (bar.right >= bar.left && bar.bottom >= bar.top) drawing.bars[drawing.bar_count++] = bar;
    }
  }
  return drawing;
}

// Shows the picture drawn (when there was one to draw) by swapping the buffers, or, while the
// program is paused, holds it back until the pause is over; `newest` counts as shown either way.
void show_picture(const frame_slot& slot, std::uint64_t newest, bool drawn) {
  presentation.shown_frame = newest;
  presentation.swap_held_back = false;
  if (!drawn) return;
  if (pause_state.load() == 0) {
    platform().show_drawn_frame();
    note_frame_shown(slot.frame_number.load());
  } else {
    presentation.swap_held_back = true;
  }
}

}  // namespace

bool present_frame() {
  const reentry_guard guard(presentation.presenting);
  if (!guard.entered()) return false;
  presentation.again = false;
  const presentation_choice choice = take_slot_for_presentation();
  if (choice.slot < 0) return false;
  const std::uint64_t newest = newest_frame.load();
  if (!presentation_due(choice, newest)) return false;
  presentation.reshape_pending = 0;
  presentation.exposed = 0;
  const frame_slot& slot = frame_slots[choice.slot];
  size_window_to_frame(slot.width, slot.height);
  const bool drawable = fit_frame_to_client(slot.width, slot.height);
  if (drawable) platform().draw_frame(drawing_of(slot, choice.newer));
  show_picture(slot, newest, drawable);
  return presentation.again;
}

void step_full_screen() {
  const int current_mode = fullscreen_mode.load();
  const int pending = fullscreen_request.load();
  int mode = pending != -1 ? pending : current_mode;
  int smooth = smooth_scaling.load();
  if (mode == 2 && smooth == 1) {
    mode = 0;
  } else if (smooth == 0 && mode != 0) {
    smooth = 1;
  } else {
    mode += 1;
    smooth = 0;
  }
  smooth_scaling.store(smooth);
  // A request still pending from an earlier press is replaced; when the new mode is the one
  // already shown, no request is left pending (an old one would switch to the wrong mode).
  fullscreen_request.store(mode != current_mode ? mode : -1);
  full_screen_steps.fetch_add(1);
  force_frame.store(1);  // the whole picture again, in its new size or smoothing
}

void start_in_full_screen() { fullscreen_request.store(1); }

bool presentation_pending() {
  if (fullscreen_request.load() != -1 && presentation.resize_in_flight == 0) return true;
  return presentation.swap_held_back && pause_state.load() == 0;
}

void window_exposed() { presentation.exposed = 1; }

void window_resized(int width, int height) {
  // No size asked for, no full screen and none on its way: the player sized the window.
  const bool windowed = fullscreen_mode.load() == 0 && fullscreen_request.load() == -1;
  if (presentation.resize_in_flight == 0 && windowed &&
      (width != presentation.client_width || height != presentation.client_height)) {
    presentation.sized_by_player = true;
  }
  presentation.client_width = width;
  presentation.client_height = height;
  presentation.resize_in_flight = 0;
  presentation.reshape_pending = 1;
}

}  // namespace rt
