// The frame as OpenGL draws it: a texture of the frame's pixels over its rectangle of the client
// area and black bars beside it, in the window's back buffer.
#pragma once

#include "runtime/host/port/platform.h"

namespace rt::sdl {

// Start-up: the renderer's cached state as not yet set, and the store of hardware images. False
// when the store cannot be made.
bool prepare_gl_drawing();

// Draws the picture (port/platform.h's draw_frame). Window thread, with the context current.
void draw_frame_gl(const frame_drawing& drawing);

}  // namespace rt::sdl
