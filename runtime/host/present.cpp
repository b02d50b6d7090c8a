// present_frame and its reshape callback (window thread).
#include <cstdint>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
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

// Presentation state; window thread only.
int client_width = 640;
int client_height = 400;
int target_width = 640;
int target_height = 400;
int resize_in_flight = 1;
int reshape_pending = 0;
int exposed = 0;  // the picture must be drawn again although no frame is newer
std::uint64_t shown_frame = 0;
int frame_texture = 0;
int black_texture = 0;
frame_fit fit;
bool presenting = false;  // the reentry guard
bool swap_held_back = false;  // a picture was drawn while paused and never swapped

void draw_software_screen(const frame_slot& slot, bool newer, bool blending) {
  if (newer && frame_texture != 0) {
    free_hardware_image(frame_texture);
    frame_texture = 0;
  }
  if (newer || frame_texture == 0) {
    frame_texture = create_hardware_image(slot.width, slot.height, slot.pixels, 0);
    if (frame_texture == 0) alert("Invalid software_screen_hardware_frame!!");
    if (!hardware_image_exists(frame_texture)) {
      alert("Invalid software_screen_hardware_frame!");
      frame_texture = 0;
      return;
    }
  }
  const window_rect rect = map_to_window(fit, 0.0f, 0.0f, static_cast<float>(slot.width - 1),
                                         static_cast<float>(slot.height - 1));
  draw_hardware_image(rect.left, rect.top, rect.right, rect.bottom, frame_texture, 0, 0, 0, slot.width - 1,
                      slot.height - 1, blending, fit.smoothing != 0);
  flush_drawing();
}

void draw_letterbox_bars() {
  if (fit.letterbox_side == 0) return;
  if (black_texture == 0) {
    const std::uint32_t black = 0xFF000000u;
    black_texture = create_hardware_image(1, 1, &black, 0);
    if (black_texture == 0) return;
  }
  auto bar = [](int left, int top, int right, int bottom) {
    if (right < left || bottom < top) return;
    draw_hardware_image(left, top, right, bottom, black_texture, 0, 0, 0, 0, 0, false, false);
  };
  // Above and below the picture across the whole width, then beside it; empty bars are skipped.
  bar(0, 0, client_width - 1, fit.y1 - 1);
  bar(0, fit.y2 + 1, client_width - 1, client_height - 1);
  bar(0, fit.y1, fit.x1 - 1, fit.y2);
  bar(fit.x2 + 1, fit.y1, client_width - 1, fit.y2);
  flush_drawing();
}

}  // namespace

void present_frame() {
  if (presenting) return;
  presenting = true;
  free_requested_hardware_images();
  const presentation_choice choice = take_slot_for_presentation();
  if (choice.slot < 0) {
    presenting = false;
    return;
  }
  const std::uint64_t newest = newest_frame.load();
  // A picture a pause kept from the screen is drawn again and shown once the pause is over.
  const bool held_back_to_show = swap_held_back && pause_state.load() == 0;
  if (newest == shown_frame && !choice.newer && fullscreen_request.load() == -1 && reshape_pending == 0 &&
      exposed == 0 && !held_back_to_show) {
    presenting = false;
    return;
  }
  const frame_slot& slot = frame_slots[choice.slot];
  const int frame_width = slot.width;
  const int frame_height = slot.height;
  reshape_pending = 0;
  exposed = 0;

  window_sizing sizing;
  sizing.fullscreen_mode = fullscreen_mode.load();
  sizing.fullscreen_request = fullscreen_request.load();
  sizing.resize_in_flight = resize_in_flight;
  sizing.client_width = client_width;
  sizing.client_height = client_height;
  sizing.target_width = target_width;
  sizing.target_height = target_height;
  sizing.window_scale = window_scale.load();
  const window_requests requests = plan_window_sizing(sizing, frame_width, frame_height);
  if (requests.enter_full_screen) enter_full_screen();
  if (requests.resize) request_client_size(requests.width, requests.height);
  if (requests.redisplay) request_redisplay();
  fullscreen_mode.store(sizing.fullscreen_mode);
  fullscreen_request.store(sizing.fullscreen_request);
  resize_in_flight = sizing.resize_in_flight;
  target_width = sizing.target_width;
  target_height = sizing.target_height;

  fit = fit_frame(client_width, client_height, frame_width, frame_height, fullscreen_mode.load(),
                  smooth_scaling.load());
  const bool drawable = client_width > 0 && client_height > 0 && frame_width > 0 && frame_height > 0;
  if (drawable) {
    set_drawing_area(client_width, client_height);
    select_window_target();
    clear_target();
    const int software_layer = layer_order[0].load();
    bool drawn_before = false;
    for (int layer = 1; layer <= 4; ++layer) {
      if (software_layer == layer) draw_software_screen(slot, choice.newer, drawn_before);
      // The other layers have nothing to draw; they only tell whether something lies under the
      // software screen, which is then blended over it.
      for (int other = 1; other < 4; ++other) {
        if (layer_order[other].load() == layer) drawn_before = true;
      }
      if (software_layer == layer) drawn_before = true;
    }
    draw_letterbox_bars();
  }
  shown_frame = newest;
  swap_held_back = false;
  if (drawable) {
    if (pause_state.load() == 0) {
      swap_window_buffers();
      note_frame_shown(slot.frame_number.load());
    } else {
      swap_held_back = true;
    }
  }
  presenting = false;
}

bool presentation_pending() {
  if (fullscreen_request.load() != -1 && resize_in_flight == 0) return true;
  return swap_held_back && pause_state.load() == 0;
}

void window_exposed() { exposed = 1; }

void window_resized(int width, int height) {
  client_width = width;
  client_height = height;
  resize_in_flight = 0;
  reshape_pending = 1;
  reset_projection_cache();
}

}  // namespace rt
