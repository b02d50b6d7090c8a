/*
 * Works out in plain arithmetic where a frame lands in the client area and which size changes the
 * window needs, without calling the platform. present_frame first runs plan_window_sizing on a
 * copy of its state and carries out the returned requests, then calls fit_frame, whose result
 * map_to_window turns into the rectangle to draw. Nothing is kept between calls: what must last
 * goes back through the `state` argument. Rectangles are inclusive, so a width is right - left +
 * 1.
 */
#include "runtime/host/present/frame_fit.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

// The frame at whole multiples of its size, as large as the client area holds, in its middle;
// false when not even one multiple fits.
bool fit_whole_multiple(frame_fit& fit, int W, int H, int w, int h) {
  // The tighter side decides: a 640 by 400 frame in 1300 by 900 gives min(2, 2) = 2, so x runs
  // from 10 to 1289 and y from 50 to 849, with bars on all four sides.
  const int multiple = std::min(W / w, H / h);
  if (multiple < 1) return false;
  fit.x1 = (W - multiple * w) / 2;
  fit.y1 = (H - multiple * h) / 2;
  fit.x2 = fit.x1 + multiple * w - 1;
  fit.y2 = fit.y1 + multiple * h - 1;
  const bool bars_beside = fit.x1 > 0, bars_above = fit.y1 > 0;
  fit.letterbox_side = bars_beside && bars_above ? 3 : bars_beside ? 1 : bars_above ? 2 : 0;
  return true;
}

// The frame as large as the client area holds with its aspect kept, in its middle.
void fit_aspect_kept(frame_fit& fit, int W, int H, int w, int h) {
  const float window_aspect = static_cast<float>(W) / static_cast<float>(H);
  const float frame_aspect = static_cast<float>(w) / static_cast<float>(h);
  // A client area wider than the frame is filled in height: 640 by 400 in 1920 by 1080 gives n =
  // 1080 * 1.6 = 1728, so x runs from 96 to 1823.
  if (window_aspect > frame_aspect) {
    const int n = static_cast<int>(static_cast<float>(H) * frame_aspect);
    fit.x1 = W / 2 - n / 2;
    fit.x2 = fit.x1 + n - 1;
    fit.y1 = 0;
    fit.y2 = H - 1;
    fit.letterbox_side = 1;
  } else if (window_aspect < frame_aspect) {
    const int n = static_cast<int>(static_cast<float>(W) / frame_aspect);
    fit.y1 = H / 2 - n / 2;
    fit.y2 = fit.y1 + n - 1;
    fit.x1 = 0;
    fit.x2 = W - 1;
    fit.letterbox_side = 2;
  } else {
    // letterbox_side is not written here, so the caller must pass a fresh fit for it to be 0.
    fit.x1 = 0, fit.y1 = 0, fit.x2 = W - 1, fit.y2 = H - 1;
  }
}

// Whether the whole multiple in `fit` covers less than three quarters of the area the frame
// covers with its aspect kept in a W by H client area.
bool leaves_a_quarter_unused(const frame_fit& fit, int W, int H, int w, int h) {
  frame_fit filled;
  fit_aspect_kept(filled, W, H, w, h);
  const auto area = [](const frame_fit& f) {
    return static_cast<long long>(f.x2 - f.x1 + 1) * static_cast<long long>(f.y2 - f.y1 + 1);
  };
  // Compared in whole numbers, widened before multiplying. In 1000 by 640, a 640 by 400 frame
  // covers 256000 pixels at one multiple and 625000 with its aspect kept: 1024000 < 1875000, so
  // true.
  return 4 * area(fit) < 3 * area(filled);
}

}  // namespace

frame_fit fit_frame(int client_width, int client_height, int frame_width, int frame_height, int fullscreen_mode,
                    int smooth_scaling, bool fill_sparse_window) {
  frame_fit fit;
  const int W = client_width, H = client_height, w = frame_width, h = frame_height;
  // Must come before the divisions by the frame's and the client area's sizes below.
  if (W <= 0 || H <= 0 || w <= 0 || h <= 0) return fit;
  fit.smoothing = fullscreen_mode >= 1 && (w != W || h != H) ? smooth_scaling : 0;
  if (fullscreen_mode == 1) {
    fit.x1 = 0, fit.y1 = 0, fit.x2 = W - 1, fit.y2 = H - 1;
  } else if (fullscreen_mode == 2 || !fit_whole_multiple(fit, W, H, w, h) ||
             (fill_sparse_window && leaves_a_quarter_unused(fit, W, H, w, h))) {
    // A whole multiple that was found but rejected has already filled `fit`; the reset drops its
    // letterbox_side, and smoothing must then be set again.
    fit = frame_fit{};
    fit.smoothing = fullscreen_mode >= 1 && (w != W || h != H) ? smooth_scaling : 0;
    fit_aspect_kept(fit, W, H, w, h);
  }
  fit.scale_x = static_cast<float>(fit.x2 - fit.x1 + 1) / static_cast<float>(w);
  fit.scale_y = static_cast<float>(fit.y2 - fit.y1 + 1) / static_cast<float>(h);
  return fit;
}

window_rect map_to_window(const frame_fit& fit, float xa, float ya, float xb, float yb) {
  window_rect rect;
  rect.left = static_cast<int>(xa * fit.scale_x + static_cast<float>(fit.x1));
  rect.top = static_cast<int>(ya * fit.scale_y + static_cast<float>(fit.y1));
  // The 0.99 rounds a partial pixel up: one frame pixel at scale 2.7 becomes 3 wide, while 640 of
  // them stay at 1728.
  const int width = static_cast<int>((std::fabs(xb - xa) + 1.0f) * fit.scale_x + 0.99f);
  const int height = static_cast<int>((std::fabs(yb - ya) + 1.0f) * fit.scale_y + 0.99f);
  rect.right = rect.left + width - 1;
  rect.bottom = rect.top + height - 1;
  return rect;
}

window_requests plan_window_sizing(window_sizing& state, int frame_width, int frame_height) {
  window_requests requests;
  const int scale = state.window_scale > 1 ? state.window_scale : 1;
  if (state.fullscreen_mode == 0 && state.fullscreen_request == -1) {
    // Only a new target (a screen-mode change, another scale) sizes the window: a size the player
    // gave the window stays until then.
    const bool new_target = state.target_width != frame_width * scale || state.target_height != frame_height * scale;
    // The target is stored even when no resize follows, so a later size given by the player does
    // not look like a new target.
    state.target_width = frame_width * scale;
    state.target_height = frame_height * scale;
    if (new_target && (state.target_width != state.client_width || state.target_height != state.client_height)) {
      requests.resize = true;
      requests.width = state.target_width;
      requests.height = state.target_height;
      requests.redisplay = true;
      state.resize_in_flight = 1;
    }
  }
  // While a resize is in flight the request stays in `state`, to be carried out by a call after
  // window_resized.
  if (state.resize_in_flight == 0 && state.fullscreen_request != -1) {
    if (state.fullscreen_request == 0) {
      if (state.fullscreen_mode != 0) {
        state.resize_in_flight = 1;
        requests.resize = true;
        requests.width = frame_width * scale;
        requests.height = frame_height * scale;
        requests.redisplay = true;
      }
      state.fullscreen_mode = 0;
    } else {
      // Going from one full-screen mode to the other changes only the mode; the window is asked
      // for nothing.
      if (state.fullscreen_mode == 0) requests.enter_full_screen = true;
      state.fullscreen_mode = state.fullscreen_request;
    }
    state.fullscreen_request = -1;
  }
  return requests;
}

int largest_window_scale(int desktop_width, int desktop_height) {
  constexpr int largest_screen_width = 640;
  constexpr int largest_screen_height = 480;
  // A 1920 by 1080 desktop gives min(3, 2) = 2.
  const int scale = std::min(desktop_width / largest_screen_width, desktop_height / largest_screen_height);
  return std::max(scale, 1);
}

int window_scale_for_desktop(int asked_scale, int desktop_width, int desktop_height) {
  return std::min(std::max(asked_scale, 1), largest_window_scale(desktop_width, desktop_height));
}

}  // namespace rt
