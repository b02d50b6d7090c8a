// The window thread's OpenGL drawing: the cached state, the two-dimensional drawing set-up and the
// batch of textured triangles. Window thread only, with the context current.
#pragma once

namespace rt {

// 1 when the OpenGL context offers "GL_EXT_framebuffer_object". Written when the window opens,
// before the first drawing; window thread.
extern int framebuffer_objects;

// Every cached item becomes "not yet set" (-1).
void reset_gl_state_cache();

// The next draw sets viewport and projection again (after the client area changed).
void reset_projection_cache();

// The client size the two-dimensional projection covers.
void set_drawing_area(int width, int height);

// Selects the window as the drawing target (flushing the batch if the target changes).
void select_window_target();

// Clears the colour (black) and depth buffers of the current target.
void clear_target();

// Binds `texture` unless it is bound already; the batch is flushed first on a change.
void bind_texture_cached(unsigned texture);

// Sets blending (source alpha over one minus source alpha) unless it is set already.
void set_blending_cached(bool on);

// The two-dimensional drawing state: projection over the drawing area with y growing downwards,
// viewport the whole area, texturing and the two client arrays on, depth, culling and lighting off.
void select_two_dimensional_state();

// Appends the quad (left, top)-(right + 1, bottom + 1) with texture coordinates (u1, v1) at its
// top-left corner and (u2, v2) at its bottom-right corner, as two triangles.
void append_textured_quad(float left, float top, float right, float bottom, float u1, float v1, float u2, float v2);

// Sends the batched triangles to OpenGL in one draw.
void flush_drawing();

// A texture is about to be deleted: forget it if it is the bound one.
void forget_texture(unsigned texture);

}  // namespace rt
