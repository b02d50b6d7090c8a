#include <cstdint>

#include "runtime/base/errors.h"
#include "runtime/host/platform/sdl/private/gl_frame.h"
#include "runtime/host/platform/sdl/private/gl_renderer.h"
#include "runtime/host/platform/sdl/texture_store.h"

namespace rt::sdl {

namespace {

// The textures of the picture. Window thread only.
struct gl_frame_state {
  int frame_texture = 0;  // the frame last drawn, as a hardware image
  int black_texture = 0;  // one black pixel, for the letterbox bars
};

gl_frame_state textures;

// The frame's texture: made again from the frame's pixels when they are newer, or when there is
// none yet; 0 when none can be had.
int frame_texture_of(const frame_drawing& drawing) {
  int& texture = textures.frame_texture;
  if (drawing.newer && texture != 0) {
    free_hardware_image(texture);
    texture = 0;
  }
  if (drawing.newer || texture == 0) {
    texture = create_hardware_image(drawing.width, drawing.height, drawing.pixels, 0);
    if (texture == 0) alert("Invalid software_screen_hardware_frame!!");
    if (!hardware_image_exists(texture)) {
      alert("Invalid software_screen_hardware_frame!");
      texture = 0;
    }
  }
  return texture;
}

void draw_picture(const frame_drawing& drawing) {
  if (drawing.pixels == nullptr) return;
  const int texture = frame_texture_of(drawing);
  if (texture == 0) return;
  const client_rect& rect = drawing.picture;
  draw_hardware_image(rect.left, rect.top, rect.right, rect.bottom, texture, 0, 0, 0, drawing.width - 1,
                      drawing.height - 1, drawing.blend_over_below, drawing.smoothing);
  flush_drawing();
}

void draw_bars(const frame_drawing& drawing) {
  if (drawing.bar_count == 0) return;
  if (textures.black_texture == 0) {
    const std::uint32_t black = 0xFF000000u;
    textures.black_texture = create_hardware_image(1, 1, &black, 0);
    if (textures.black_texture == 0) return;
  }
  for (int i = 0; i < drawing.bar_count; ++i) {
    const client_rect& bar = drawing.bars[i];
    draw_hardware_image(bar.left, bar.top, bar.right, bar.bottom, textures.black_texture, 0, 0, 0, 0, 0, false, false);
  }
  flush_drawing();
}

}  // namespace

bool prepare_gl_drawing() {
  reset_gl_state_cache();
  return init_hardware_images();
}

void draw_frame_gl(const frame_drawing& drawing) {
  set_drawing_area(drawing.client_width, drawing.client_height);
  select_window_target();
  clear_target();
  draw_picture(drawing);
  draw_bars(drawing);
}

}  // namespace rt::sdl
