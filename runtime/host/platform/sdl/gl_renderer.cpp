/*
 * Collects textured quads in one vertex array in memory and draws them with a single OpenGL call,
 * while a cache of the current state skips calls that would change nothing. Queued quads must be
 * drawn under the state they were queued with, so a setter flushes before it changes the target,
 * texture, blending or projection. A caller sets its state, appends quads and ends with
 * flush_drawing.
 */
#include "runtime/host/platform/sdl/private/gl_renderer.h"

#include <GL/glew.h>

#include <vector>

namespace rt {

int framebuffer_objects = 0;

namespace {

// Cached OpenGL state; -1 = not yet set. Window thread only.
struct gl_state_cache {
  long long texture = -1;
  int target = -1;      // 0 = the window
  int projection = -1;  // 1 = two-dimensional over the drawing area
  int blending = -1;
  int depth = -1;
  int culling = -1;
};

gl_state_cache cache;
int area_width = 640;
int area_height = 400;

// Interleaved x, y, u, v per vertex, six vertices per quad. Grows by doubling plus 18 floats.
std::vector<float> batch;
std::size_t batch_used = 0;

void ensure_room(std::size_t floats) {
  if (batch_used + floats <= batch.size()) return;
  // The added 18 lets an empty batch grow: a first quad of 24 floats takes the size from 0 to 18
  // to 54.
  std::size_t size = batch.size();
  while (batch_used + floats > size) size = size * 2 + 18;
  batch.resize(size);
}

}  // namespace

// Drops queued quads without drawing them; each cached setting is sent to OpenGL again at its next
// use.
void reset_gl_state_cache() {
  cache = gl_state_cache{};
  batch_used = 0;
}

void reset_projection_cache() { cache.projection = -1; }

void set_drawing_area(int width, int height) {
  if (width != area_width || height != area_height) {
    flush_drawing();
    cache.projection = -1;
  }
  area_width = width;
  area_height = height;
}

void select_window_target() {
  if (cache.target == 0) return;
  flush_drawing();
  if (framebuffer_objects != 0 && glBindFramebufferEXT != nullptr) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  cache.target = 0;
  cache.projection = -1;
}

void clear_target() {
  flush_drawing();
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void bind_texture_cached(unsigned texture) {
  if (cache.texture == static_cast<long long>(texture)) return;
  flush_drawing();
  glBindTexture(GL_TEXTURE_2D, texture);
  cache.texture = texture;
}

// Belongs before the texture's deletion: quads queued with it still need it, and OpenGL may give
// its name to a new texture, whose bind a stale cache entry would skip.
void forget_texture(unsigned texture) {
  if (cache.texture == static_cast<long long>(texture)) {
    flush_drawing();
    cache.texture = -1;
  }
}

void set_blending_cached(bool on) {
  if (cache.blending == static_cast<int>(on)) return;
  flush_drawing();
  if (on) {
    glEnable(GL_BLEND);
    if (framebuffer_objects != 0 && glBlendFuncSeparate != nullptr) {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    } else {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
  } else {
    glDisable(GL_BLEND);
  }
  cache.blending = on;
}

void select_two_dimensional_state() {
  if (cache.projection != 1) {
    flush_drawing();
    glViewport(0, 0, area_width, area_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, area_width, 0.0, area_height, -1.0, 1.0);
    // With the translation below, y runs downwards: a point goes to area_height - y, so at height
    // 400, y 0 lands at 400, the top edge.
    glScalef(1.0f, -1.0f, 1.0f);
    glTranslatef(0.0f, -static_cast<float>(area_height), 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_LIGHTING);
    glAlphaFunc(GL_ALWAYS, 0.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    cache.projection = 1;
  }
  if (cache.depth != 0) {
    flush_drawing();
    glDisable(GL_DEPTH_TEST);
    cache.depth = 0;
  }
  if (cache.culling != 0) {
    flush_drawing();
    glDisable(GL_CULL_FACE);
    cache.culling = 0;
  }
}

void append_textured_quad(float left, float top, float right, float bottom, float u1, float v1, float u2, float v2) {
  ensure_room(24);
  // right and bottom are the last pixels covered: 0 to 639 spans 640 units.
  const float x1 = left, y1 = top, x2 = right + 1.0f, y2 = bottom + 1.0f;
  const float vertices[24] = {x1, y1, u1, v1, x2, y1, u2, v1, x1, y2, u1, v2,
                              x1, y2, u1, v2, x2, y1, u2, v1, x2, y2, u2, v2};
  for (float value : vertices) batch[batch_used++] = value;
}

void flush_drawing() {
  if (batch_used == 0) return;
  // Set at each flush, since growth may have moved the batch's memory.
  glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), batch.data());
  glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), batch.data() + 2);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_used / 4));
  batch_used = 0;
}

}  // namespace rt
