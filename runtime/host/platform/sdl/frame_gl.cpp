#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "runtime/base/errors.h"
#include "runtime/host/platform/sdl/private/gl_frame.h"
#include "runtime/host/platform/sdl/private/gl_renderer.h"
#include "runtime/host/platform/sdl/texture_store.h"

namespace rt::sdl {

namespace {

// The frame as a copy: a texture of the frame, read through a framebuffer object and copied one
// to one into the window. A driver that draws in software copies such a blit as memory when the
// rows of both run the same way in memory (the window's from its top, the texture's as sent, so
// the blit turns it upside down in OpenGL's terms), where the textured quad costs it a fragment
// per pixel.
struct frame_copy {
  GLuint texture = 0;
  GLuint framebuffer = 0;  // reads the texture
  int width = 0;           // the texture's size
  int height = 0;
  std::uint64_t frame = 0;  // the frame number its rows are; 0 when not known
};

// The textures of the picture. Window thread only.
struct gl_frame_state {
  int frame_texture = 0;  // the frame last drawn as a quad, as a hardware image
  int texture_width = 0;  // its size
  int texture_height = 0;
  std::uint64_t texture_frame = 0;  // the frame number its pixels are; 0 when not known
  int black_texture = 0;            // one black pixel, for the letterbox bars
  frame_copy copy;
  bool path_chosen = false;  // the path below was set, by the first drawing or by a test
  frame_path path = frame_path::changed_rows_quad;
};

gl_frame_state textures;

// The rows of `drawing` to send to a texture that holds frame `held` at the frame's size: those
// that changed since, when it holds the frame they changed from, else all of them.
struct row_range {
  int top;
  int bottom;
};

row_range rows_to_send(const frame_drawing& drawing, std::uint64_t held) {
  if (drawing.changes_since != 0 && drawing.changes_since == held) {
    return {std::max(drawing.changed_top, 0), std::min(drawing.changed_bottom, drawing.height - 1)};
  }
  return {0, drawing.height - 1};
}

// Brings the frame's texture, of the frame's size, up to the frame's pixels. False when the
// texture cannot take them in place.
bool update_frame_texture(const frame_drawing& drawing) {
  if (textures.path == frame_path::whole_texture_quad || textures.frame_texture == 0 ||
      textures.texture_width != drawing.width || textures.texture_height != drawing.height) {
    return false;
  }
  const row_range rows = rows_to_send(drawing, textures.texture_frame);
  if (rows.bottom >= rows.top &&
      !update_hardware_image_rows(textures.frame_texture, rows.top, rows.bottom, drawing.pixels)) {
    return false;
  }
  textures.texture_frame = drawing.frame_number;
  return true;
}

// The frame's texture: brought up to the frame's pixels when they are newer, made again when
// that cannot be done in place or there is none yet; 0 when none can be had.
int frame_texture_of(const frame_drawing& drawing) {
  int& texture = textures.frame_texture;
  if (drawing.newer && update_frame_texture(drawing)) return texture;
  if (drawing.newer && texture != 0) {
    free_hardware_image(texture);
    texture = 0;
  }
  if (drawing.newer || texture == 0) {
    texture = create_hardware_image(drawing.width, drawing.height, drawing.pixels, 0);
    textures.texture_width = drawing.width;
    textures.texture_height = drawing.height;
    textures.texture_frame = drawing.frame_number;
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

// ---- The copy ----

bool copies_available() {
  return framebuffer_objects != 0 && glBlitFramebufferEXT != nullptr && glGenFramebuffersEXT != nullptr &&
         glFramebufferTexture2DEXT != nullptr && glCheckFramebufferStatusEXT != nullptr;
}

// A copy shows the frame as the quad would: one frame pixel on one client pixel (nearest, as
// smoothing between a pixel and itself is not exact in the quad), nothing blended, inside the
// client area.
bool copy_fits(const frame_drawing& drawing) {
  const client_rect& rect = drawing.picture;
  return drawing.pixels != nullptr && !drawing.blend_over_below && !drawing.smoothing &&
         rect.right - rect.left + 1 == drawing.width && rect.bottom - rect.top + 1 == drawing.height &&
         rect.left >= 0 && rect.top >= 0 && rect.right < drawing.client_width && rect.bottom < drawing.client_height;
}

void drop_copy() {
  frame_copy& copy = textures.copy;
  if (copy.framebuffer != 0) glDeleteFramebuffersEXT(1, &copy.framebuffer);
  if (copy.texture != 0) {
    forget_texture(copy.texture);
    glDeleteTextures(1, &copy.texture);
  }
  copy.framebuffer = 0;
  copy.texture = 0;
  copy.width = 0;
  copy.height = 0;
  copy.frame = 0;
}

// A texture of the frame's size with a framebuffer object that reads it; false when the driver
// offers none.
bool make_copy_texture(int width, int height) {
  frame_copy& copy = textures.copy;
  glGenTextures(1, &copy.texture);
  bind_texture_cached(copy.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  while (glGetError() != GL_NO_ERROR) {}
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  if (glGetError() != GL_NO_ERROR) return false;
  glGenFramebuffersEXT(1, &copy.framebuffer);
  glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, copy.framebuffer);
  glFramebufferTexture2DEXT(GL_READ_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, copy.texture, 0);
  const bool complete = glCheckFramebufferStatusEXT(GL_READ_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
  glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 0);
  copy.width = width;
  copy.height = height;
  copy.frame = 0;
  return complete;
}

// Brings the copy's texture up to the frame: the rows that changed since the frame it holds, or
// all of them. False when there is no texture to be had.
bool update_copy_texture(const frame_drawing& drawing) {
  frame_copy& copy = textures.copy;
  if (copy.texture == 0 || copy.width != drawing.width || copy.height != drawing.height) {
    drop_copy();
    if (!make_copy_texture(drawing.width, drawing.height)) {
      drop_copy();
      return false;
    }
  }
  if (copy.frame == drawing.frame_number && copy.frame != 0 && !drawing.newer) return true;
  const row_range rows = rows_to_send(drawing, copy.frame);
  if (rows.bottom >= rows.top) {
    bind_texture_cached(copy.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, rows.top, drawing.width, rows.bottom - rows.top + 1, GL_BGRA, GL_UNSIGNED_BYTE,
                    drawing.pixels + static_cast<std::size_t>(rows.top) * drawing.width);
  }
  copy.frame = drawing.frame_number;
  return true;
}

// Copies the frame into its rectangle of the window; false when it cannot be copied.
bool copy_picture(const frame_drawing& drawing) {
  if (!update_copy_texture(drawing)) return false;
  const client_rect& rect = drawing.picture;
  // The texture's row 0 is the frame's top row; the window's rows are counted from its bottom.
  const int bottom_up = drawing.client_height - 1 - rect.bottom;
  glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, textures.copy.framebuffer);
  glBlitFramebufferEXT(0, 0, drawing.width, drawing.height, rect.left, bottom_up + drawing.height,
                       rect.left + drawing.width, bottom_up, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 0);
  return true;
}

// The picture by copying where a copy shows it exactly; false to draw it as a quad.
bool draw_by_copy(const frame_drawing& drawing) {
  if (textures.path != frame_path::changed_rows_copy || !copy_fits(drawing)) return false;
  // Nothing of the client area is left to clear when the picture covers all of it.
  const client_rect& rect = drawing.picture;
  const bool covers = rect.left == 0 && rect.top == 0 && rect.right == drawing.client_width - 1 &&
                      rect.bottom == drawing.client_height - 1;
  if (!covers) clear_target();
  flush_drawing();
  if (!copy_picture(drawing)) {
    textures.path = frame_path::changed_rows_quad;  // the driver offers no copy after all
    return false;
  }
  return true;
}

void choose_path() {
  if (textures.path_chosen) return;
  textures.path_chosen = true;
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  textures.path =
      software_renderer(renderer) && copies_available() ? frame_path::changed_rows_copy : frame_path::changed_rows_quad;
}

}  // namespace

bool software_renderer(const char* renderer) {
  if (renderer == nullptr) return false;
  for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (std::strstr(renderer, name) != nullptr) return true;
  }
  return false;
}

void set_frame_path(frame_path path) {
  textures.path = path;
  textures.path_chosen = true;
}

frame_path chosen_frame_path() {
  choose_path();
  return textures.path;
}

bool prepare_gl_drawing(port::prepare_entry) {
  reset_gl_state_cache();
  return init_hardware_images();
}

void draw_frame_gl(const frame_drawing& drawing, port::draw_frame_entry) {
  choose_path();
  set_drawing_area(drawing.client_width, drawing.client_height);
  select_window_target();
  if (!draw_by_copy(drawing)) {
    clear_target();
    draw_picture(drawing);
  }
  draw_bars(drawing);
}

}  // namespace rt::sdl
