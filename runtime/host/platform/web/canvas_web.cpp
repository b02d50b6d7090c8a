// The frame on the page's canvas through its 2D context: the frame's pixels go into a canvas of
// the frame's own size when they are newer, and that canvas is drawn into the page's canvas at
// the host's rectangle, without smoothing unless the host asks for it, black around it.
#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "runtime/host/platform/web/private/page.h"

namespace rt::web {

namespace {

// What the next show_drawn_frame puts on the canvas. Window thread only.
struct canvas_state {
  frame_drawing drawing;
  std::vector<std::uint32_t> rgba;  // the frame in the canvas's byte order, R G B A
  bool upload = false;              // rgba holds pixels the frame canvas has not had yet
};

canvas_state canvas;

// 0xAARRGGBB words (bytes B G R A in memory) as the canvas's R G B A bytes.
void convert_to_canvas_order(const std::uint32_t* pixels, int count, std::vector<std::uint32_t>& rgba) {
  rgba.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::uint32_t p = pixels[i];
    rgba[i] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  }
}

// Puts the frame on the page's canvas: the frame's R G B A bytes at `rgba` into a canvas of the
// frame's size when `upload`, then that canvas into the page's, at the rectangle given, on black.
// clang-format off
EM_JS(void, put_frame_on_canvas, (bool has_frame, int width, int height, bool upload, const void* rgba, int left,
                                  int top, int right, int bottom, bool smoothing), {
  var canvas = document.getElementById('canvas');
  if (!canvas) return;
  var state = Module.skellCanvas || (Module.skellCanvas = {});
  if (!state.context || state.canvas !== canvas) {
    state.canvas = canvas;
    state.context = canvas.getContext('2d', {alpha: false});
  }
  var context = state.context;
  if (has_frame && upload) {
    if (!state.frame || state.frame.width !== width || state.frame.height !== height) {
      state.frame = document.createElement('canvas');
      state.frame.width = width;
      state.frame.height = height;
      state.frameContext = state.frame.getContext('2d', {alpha: false});
      state.image = state.frameContext.createImageData(width, height);
    }
    state.image.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
    state.frameContext.putImageData(state.image, 0, 0);
  }
  context.fillStyle = '#000';
  context.fillRect(0, 0, canvas.width, canvas.height);
  if (has_frame && state.frame && right >= left && bottom >= top) {
    context.imageSmoothingEnabled = !!smoothing;
    context.drawImage(state.frame, 0, 0, width, height, left, top, right - left + 1, bottom - top + 1);
  }
});
// clang-format on

}  // namespace

void draw_frame(const frame_drawing& drawing, port::draw_frame_entry) {
  canvas.drawing = drawing;
  if (drawing.pixels == nullptr || drawing.width <= 0 || drawing.height <= 0) return;
  const bool resized = canvas.rgba.size() != static_cast<std::size_t>(drawing.width) * drawing.height;
  if (drawing.newer || resized) {
    convert_to_canvas_order(drawing.pixels, drawing.width * drawing.height, canvas.rgba);
    canvas.upload = true;
  }
}

void show_drawn_frame(port::show_drawn_frame_entry) {
  const frame_drawing& d = canvas.drawing;
  const bool has_frame = d.pixels != nullptr && !canvas.rgba.empty();
  const client_rect& r = d.picture;
  put_frame_on_canvas(has_frame, d.width, d.height, canvas.upload, canvas.rgba.data(), r.left, r.top, r.right, r.bottom,
                      d.smoothing);
  canvas.upload = false;
}

}  // namespace rt::web
