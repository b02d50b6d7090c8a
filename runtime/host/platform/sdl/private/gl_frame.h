// The frame as OpenGL draws it: a texture of the frame's pixels over its rectangle of the client
// area and black bars beside it, in the window's back buffer.
#pragma once

#include "runtime/host/port/platform.h"

namespace rt::sdl {

// The ways the frame reaches the window.
enum class frame_path {
  whole_texture_quad,  // a texture made afresh from every pixel of each newer frame, drawn as a quad
  changed_rows_quad,   // one texture kept, only the rows that changed sent to it, drawn as a quad
  changed_rows_copy,   // the same, copied into the window one to one where the picture is its own
                       // size and nothing blends; drawn as a quad elsewhere
};

// The path for a renderer: the copy for a driver that draws in software, where a quad costs a
// fragment per pixel; the quad elsewhere. The first drawing chooses it by the context's renderer
// unless a path was set before.
bool software_renderer(const char* renderer);
frame_path chosen_frame_path();

// Sets the path (tests). Window thread.
void set_frame_path(frame_path path);

// Start-up: the renderer's cached state as not yet set, and the store of hardware images. False
// when the store cannot be made.
bool prepare_gl_drawing(port::prepare_entry = {});

// Draws the picture (port/platform.h's draw_frame). Window thread, with the context current.
void draw_frame_gl(const frame_drawing& drawing, port::draw_frame_entry = {});

}  // namespace rt::sdl
