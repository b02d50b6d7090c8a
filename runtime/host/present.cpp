// present_frame and its reshape callback (window thread).
#include <cstdint>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/host/compose_frame.h"
#include "runtime/host/frame_slot.h"
#include "runtime/host/presentation.h"
#include "runtime/host/private/frame_fit.h"
#include "runtime/host/private/gl_renderer.h"
#include "runtime/host/private/latency_probe.h"
#include "runtime/host/private/window_ops.h"
#include "runtime/host/texture_store.h"

namespace rt {

std::atomic<int> fullscreen_mode{0};
std::atomic<int> fullscreen_request{-1};
std::atomic<int> smooth_scaling{0};
std::atomic<int> window_scale{1};
std::atomic<int> layer_order[4] = {1, 2, 3, 4};
int framebuffer_objects = 0;

namespace {

// Everything the presentation keeps between calls: window thread only, in one place. Nothing
// resets it: it lives as long as the window and its textures. The words it shares with other
// threads are the atomics of presentation.h and the frame slots.
struct presentation_state {
  int client_width = 640;
  int client_height = 400;
  int target_width = 640;   // the client size last asked for a window
  int target_height = 400;
  int resize_in_flight = 1;  // a size was asked for and window_resized has not followed yet
  int reshape_pending = 0;   // the client area changed since the last presentation
  int exposed = 0;           // the picture must be drawn again although no frame is newer
  std::uint64_t shown_frame = 0;  // newest_frame as the last presentation found it
  int frame_texture = 0;     // the displayed frame as a hardware image
  int black_texture = 0;     // one black pixel, for the letterbox bars
  frame_fit fit;             // where the frame went in the client area
  bool presenting = false;   // present_frame is running (the re-entry guard's flag)
  bool swap_held_back = false;  // a picture was drawn while paused and never swapped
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
  if (requests.enter_full_screen) enter_full_screen();
  if (requests.resize) request_client_size(requests.width, requests.height);
  if (requests.redisplay) request_redisplay();
  fullscreen_mode.store(sizing.fullscreen_mode);
  fullscreen_request.store(sizing.fullscreen_request);
  presentation.resize_in_flight = sizing.resize_in_flight;
  presentation.target_width = sizing.target_width;
  presentation.target_height = sizing.target_height;
}

// Fits the frame into the client area; true when both have pixels to draw.
bool fit_frame_to_client(int frame_width, int frame_height) {
  presentation.fit = fit_frame(presentation.client_width, presentation.client_height, frame_width, frame_height,
                               fullscreen_mode.load(), smooth_scaling.load());
  return presentation.client_width > 0 && presentation.client_height > 0 && frame_width > 0 && frame_height > 0;
}

void draw_software_screen(const frame_slot& slot, bool newer, bool blending) {
  int& texture = presentation.frame_texture;
  if (newer && texture != 0) {
    free_hardware_image(texture);
    texture = 0;
  }
  if (newer || texture == 0) {
    texture = create_hardware_image(slot.width, slot.height, slot.pixels, 0);
    if (texture == 0) alert("Invalid software_screen_hardware_frame!!");
    if (!hardware_image_exists(texture)) {
      alert("Invalid software_screen_hardware_frame!");
      texture = 0;
      return;
    }
  }
  const frame_fit& fit = presentation.fit;
  const window_rect rect = map_to_window(fit, 0.0f, 0.0f, static_cast<float>(slot.width - 1),
                                         static_cast<float>(slot.height - 1));
  draw_hardware_image(rect.left, rect.top, rect.right, rect.bottom, texture, 0, 0, 0, slot.width - 1,
                      slot.height - 1, blending, fit.smoothing != 0);
  flush_drawing();
}

// The layers in their order; only the software screen has a picture here. The others tell
// whether something lies under the software screen, which is then blended over it.
void draw_layers(const frame_slot& slot, bool newer) {
  const int software_layer = layer_order[0].load();
  bool drawn_before = false;
  for (int layer = 1; layer <= 4; ++layer) {
    if (software_layer == layer) draw_software_screen(slot, newer, drawn_before);
    for (int other = 1; other < 4; ++other) {
      if (layer_order[other].load() == layer) drawn_before = true;
    }
    if (software_layer == layer) drawn_before = true;
  }
}

void draw_letterbox_bars() {
  const frame_fit& fit = presentation.fit;
  if (fit.letterbox_side == 0) return;
  if (presentation.black_texture == 0) {
    const std::uint32_t black = 0xFF000000u;
    presentation.black_texture = create_hardware_image(1, 1, &black, 0);
    if (presentation.black_texture == 0) return;
  }
  const int black_texture = presentation.black_texture;
  auto bar = [black_texture](int left, int top, int right, int bottom) {
    if (right < left || bottom < top) return;
    draw_hardware_image(left, top, right, bottom, black_texture, 0, 0, 0, 0, 0, false, false);
  };
  // Above and below the picture across the whole width, then beside it; empty bars are skipped.
  const int width = presentation.client_width;
  const int height = presentation.client_height;
  bar(0, 0, width - 1, fit.y1 - 1);
  bar(0, fit.y2 + 1, width - 1, height - 1);
  bar(0, fit.y1, fit.x1 - 1, fit.y2);
  bar(fit.x2 + 1, fit.y1, width - 1, fit.y2);
  flush_drawing();
}

// The whole picture into the window's back buffer: cleared, the layers, the letterbox bars.
void draw_picture(const frame_slot& slot, bool newer) {
  set_drawing_area(presentation.client_width, presentation.client_height);
  select_window_target();
  clear_target();
  draw_layers(slot, newer);
  draw_letterbox_bars();
}

// Shows the picture drawn (when there was one to draw) by swapping the buffers, or, while the
// program is paused, holds it back until the pause is over; `newest` counts as shown either way.
void show_picture(const frame_slot& slot, std::uint64_t newest, bool drawn) {
  presentation.shown_frame = newest;
  presentation.swap_held_back = false;
  if (!drawn) return;
  if (pause_state.load() == 0) {
    swap_window_buffers();
    note_frame_shown(slot.frame_number.load());
  } else {
    presentation.swap_held_back = true;
  }
}

}  // namespace

void present_frame() {
  const reentry_guard guard(presentation.presenting);
  if (!guard.entered()) return;
  free_requested_hardware_images();
  const presentation_choice choice = take_slot_for_presentation();
  if (choice.slot < 0) return;
  const std::uint64_t newest = newest_frame.load();
  if (!presentation_due(choice, newest)) return;
  presentation.reshape_pending = 0;
  presentation.exposed = 0;
  const frame_slot& slot = frame_slots[choice.slot];
  size_window_to_frame(slot.width, slot.height);
  const bool drawable = fit_frame_to_client(slot.width, slot.height);
  if (drawable) draw_picture(slot, choice.newer);
  show_picture(slot, newest, drawable);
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
  force_frame.store(1);  // the whole picture again, in its new size or smoothing
}

void start_in_full_screen() { fullscreen_request.store(1); }

bool presentation_pending() {
  if (fullscreen_request.load() != -1 && presentation.resize_in_flight == 0) return true;
  return presentation.swap_held_back && pause_state.load() == 0;
}

void window_exposed() { presentation.exposed = 1; }

void window_resized(int width, int height) {
  presentation.client_width = width;
  presentation.client_height = height;
  presentation.resize_in_flight = 0;
  presentation.reshape_pending = 1;
  reset_projection_cache();
}

}  // namespace rt
