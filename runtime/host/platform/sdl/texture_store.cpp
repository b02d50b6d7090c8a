/*
 * Turns pixel arrays into OpenGL textures and queues rectangles of them for the window. An image
 * is uploaded when it is created or, if deferred, at its first draw, and the record's texture name
 * tells the two states apart: 0 means the pixels still wait. Creating deferred images, asking for
 * a free and switching blending make no OpenGL calls; uploading, updating rows, drawing and
 * deleting do, and belong to the window thread. Frees asked for elsewhere therefore wait in a list
 * that the window thread empties. The list of images must be made before the first image is
 * created.
 */
#include "runtime/host/platform/sdl/texture_store.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "runtime/base/errors.h"
#include "runtime/core/object_list.h"
#include "runtime/host/platform/sdl/private/gl_renderer.h"
#include "runtime/host/platform/sdl/private/hardware_image.h"
#include "runtime/host/port/window_requests.h"

namespace rt {

namespace {

// The hardware images. Created once at start-up (window thread, before the other threads run);
// then read by every thread that uses the store.
object_list* hardware_images = nullptr;

// Reused by the padded upload. Window thread only.
std::vector<std::uint32_t> padding_buffer;

// Ids the program asked to free, waiting for the window thread. Writers: any thread, under the
// mutex; the window thread empties it under the same mutex.
std::mutex free_requests_mutex;
// Allocated and never deleted, so static destruction at exit cannot take the vector away from a
// thread still asking for a free.
std::vector<int>& free_requests = *new std::vector<int>;

hardware_image* find(int id) { return static_cast<hardware_image*>(list_get(hardware_images, id)); }

// Empties old errors so that the next glGetError speaks only for the call under test. The limit of
// 16 keeps this from looping forever where glGetError goes on reporting an error, as it can
// without a usable context.
void clear_gl_errors() {
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {}
}

// Uploads the image as its texture: at its own size, else padded to powers of two, else through
// mipmap building.
void upload(hardware_image& image, const std::uint32_t* pixels) {
  GLuint name = 0;
  glGenTextures(1, &name);
  image.texture = name;
  bind_texture_cached(name);
  // A new texture's default minifying filter expects mipmaps, which the glTexImage2D paths do not
  // supply. Marking filter and wrap as not set makes the next draw set both.
  image.filter = -1;
  image.wrap = -1;
  clear_gl_errors();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  if (glGetError() == GL_NO_ERROR) {
    image.padded = 0;
    return;
  }
  int padded_width = 0, padded_height = 0;
  pad_to_power_of_two(pixels, image.width, image.height, padding_buffer, padded_width, padded_height);
  clear_gl_errors();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, padded_width, padded_height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
               padding_buffer.data());
  if (glGetError() == GL_NO_ERROR) {
    image.padded = 1;
    image.padded_width = padded_width;
    image.padded_height = padded_height;
    return;
  }
  // The mipmap builder rescales the whole picture to the texture, so coordinates are still divided
  // by the image's own size, unlike with padding. The texture name stays recorded even if this
  // fails, so later draws do not try the upload again.
  image.padded = 2;
  const GLint error =
      gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, image.width, image.height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  if (error != 0) {
    alert("gluBuild2DMipmaps failed");
    alert(static_cast<long long>(error));
  }
}

void release_pixel_copy(hardware_image& image) {
  // Only a copy made with malloc in create_hardware_image is freed; borrowed pixels remain the
  // caller's.
  if (image.owns_pixel_copy != 0) std::free(const_cast<std::uint32_t*>(image.pixel_copy));
  image.pixel_copy = nullptr;
  image.owns_pixel_copy = 0;
}

}  // namespace

// 640 gives 1024 and 512 gives 512. Doubling stops at 1 << 30, since one more step would overflow
// int.
int next_power_of_two(int n) {
  int power = 1;
  while (power < n && power < (1 << 30)) power <<= 1;
  return power;
}

void pad_to_power_of_two(const std::uint32_t* pixels, int width, int height, std::vector<std::uint32_t>& buffer,
                         int& padded_width, int& padded_height) {
  padded_width = next_power_of_two(width);
  padded_height = next_power_of_two(height);
  // The buffer is reused between uploads, so assign also wipes what a previous image left in it.
  buffer.assign(static_cast<std::size_t>(padded_width) * padded_height, 0u);
  if (width <= 0 || height <= 0) return;
  const std::size_t stride = static_cast<std::size_t>(padded_width);
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = buffer.data() + y * stride;
    std::memcpy(row, pixels + static_cast<std::size_t>(y) * width, sizeof(std::uint32_t) * width);
    // Linear filtering near the right edge reads one texel further; repeating the last column
    // keeps the zero padding from bleeding in.
    if (width < padded_width) row[width] = row[width - 1];
  }
  if (height < padded_height) {
    const std::uint32_t* last = buffer.data() + (height - 1) * stride;
    std::uint32_t* below = buffer.data() + height * stride;
    // One pixel more than the width, to take the repeated corner along, unless the row is already
    // full: width 5 padded to 8 copies 6, width 4 copies 4.
    const int count = std::min(width + 1, padded_width);
    std::memcpy(below, last, sizeof(std::uint32_t) * count);
  }
}

bool init_hardware_images() {
  if (hardware_images == nullptr) hardware_images = list_create_locked(sizeof(hardware_image));
  return hardware_images != nullptr;
}

int create_hardware_image(int width, int height, const std::uint32_t* pixels, int flags) {
  if (hardware_images == nullptr || width <= 0 || height <= 0 || pixels == nullptr) return 0;
  const int id = list_add(hardware_images);
  hardware_image* image = find(id);
  if (image == nullptr) return 0;
  image->width = width;
  image->height = height;
  image->filter = -1;
  image->wrap = -1;
  // This branch touches no OpenGL state, which is what lets threads other than the window thread
  // create images.
  if ((flags & hardware_image_deferred) != 0) {
    if ((flags & hardware_image_copy_pixels) != 0) {
      const std::size_t bytes = sizeof(std::uint32_t) * static_cast<std::size_t>(width) * height;
      auto* copy = static_cast<std::uint32_t*>(std::malloc(bytes));
      if (copy == nullptr) {
        list_remove(hardware_images, id);
        return 0;
      }
      std::memcpy(copy, pixels, bytes);
      image->pixel_copy = copy;
      image->owns_pixel_copy = 1;
    } else {
      // Borrowed, not copied: the caller must keep these pixels alive and unchanged until the
      // first draw has uploaded them.
      image->pixel_copy = pixels;
    }
    return id;
  }
  upload(*image, pixels);
  return id;
}

bool update_hardware_image_rows(int id, int first_row, int last_row, const std::uint32_t* pixels) {
  hardware_image* image = find(id);
  // A padded or mipmapped texture is refused because its rows do not match the image's, or its
  // repeated edge would go stale.
  if (image == nullptr || image->texture == 0 || image->padded != 0 || pixels == nullptr) return false;
  if (first_row < 0 || last_row < first_row || last_row >= image->height) return false;
  bind_texture_cached(image->texture);
  clear_gl_errors();
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first_row, image->width, last_row - first_row + 1, GL_BGRA, GL_UNSIGNED_BYTE,
                  pixels + static_cast<std::size_t>(first_row) * image->width);
  return glGetError() == GL_NO_ERROR;
}

bool hardware_image_exists(int id) { return find(id) != nullptr; }

const texture_operations* store_texture_operations(port::hardware_image_operations_entry) {
  static const texture_operations operations{
      [](int width, int height, const std::uint32_t* pixels) {
        // With the copy flag the caller may release its pixels as soon as this returns.
        return create_hardware_image(width, height, pixels, hardware_image_deferred | hardware_image_copy_pixels);
      },
      request_hardware_image_free,
      set_hardware_image_blending,
  };
  return &operations;
}

void request_hardware_image_free(int id) {
  if (find(id) == nullptr) {
    alert("free_hardware_img: image does not exist");
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(free_requests_mutex);
    // An id is queued once only; a second entry would find the image already gone and raise the
    // alert. Until the window thread frees it, the image still exists and can be drawn.
    if (std::find(free_requests.begin(), free_requests.end(), id) == free_requests.end()) free_requests.push_back(id);
  }
  request_presentation();  // the window thread frees it when it next presents
}

void free_requested_hardware_images() {
  std::vector<int> ids;
  {
    const std::lock_guard<std::mutex> lock(free_requests_mutex);
    // Swapping keeps the lock short: the OpenGL deletions and any alert run without holding up
    // threads that ask for frees.
    ids.swap(free_requests);
  }
  for (int id : ids) free_hardware_image(id);
}

void set_hardware_image_blending(int id, bool on) {
  hardware_image* image = find(id);
  if (image != nullptr) std::atomic_ref<int>(image->blending).store(on ? 1 : 0);
}

bool hardware_image_blending(int id) {
  hardware_image* image = find(id);
  return image != nullptr && std::atomic_ref<int>(image->blending).load() != 0;
}

void free_hardware_image(int id) {
  hardware_image* image = find(id);
  if (image == nullptr) {
    alert("free_hardware_img: image does not exist");
    return;
  }
  if (image->framebuffer != 0 && glDeleteFramebuffersEXT != nullptr) {
    GLuint framebuffer = image->framebuffer;
    glDeleteFramebuffersEXT(1, &framebuffer);
  }
  if (image->texture != 0) {
    // OpenGL may hand a deleted name out again, and a stale cache entry would then skip binding
    // the new texture.
    forget_texture(image->texture);
    GLuint texture = image->texture;
    glDeleteTextures(1, &texture);
  }
  release_pixel_copy(*image);
  list_remove(hardware_images, id);
}

void draw_hardware_image(int left, int top, int right, int bottom, int id, int destination, int sx1, int sy1, int sx2,
                         int sy2, bool blending, bool smoothing) {
  hardware_image* image = find(id);
  if (image == nullptr || destination != 0) return;  // only the window is a destination here
  // Order the corners; a swapped destination corner takes its source corner along (mirroring).
  if (left > right) {
    std::swap(left, right);
    std::swap(sx1, sx2);
  }
  if (top > bottom) {
    std::swap(top, bottom);
    std::swap(sy1, sy2);
  }
  select_window_target();
  select_two_dimensional_state();
  if (image->texture == 0) {
    if (image->pixel_copy == nullptr) return;
    upload(*image, image->pixel_copy);
    release_pixel_copy(*image);
  }
  bind_texture_cached(image->texture);
  const int filter = smoothing ? 1 : 0;
  if (image->filter != filter) {
    // Quads already batched may use this same texture, so they must be drawn before its filter
    // changes; the wrap change below flushes for the same reason.
    flush_drawing();
    const GLint mode = smoothing ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
    image->filter = filter;
  }
  if (image->wrap != 1) {
    flush_drawing();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    image->wrap = 1;
  }
  set_blending_cached(blending);
  const float texture_width = static_cast<float>(image->padded == 1 ? image->padded_width : image->width);
  const float texture_height = static_cast<float>(image->padded == 1 ? image->padded_height : image->height);
  // The smaller source coordinate takes +0.01, the larger +0.99: inside the edge texels.
  const float u1 = (static_cast<float>(sx1) + (sx1 <= sx2 ? 0.01f : 0.99f)) / texture_width;
  // For a 640-wide unpadded image, sources 0 to 639 give 0.01/640 and 639.99/640; mirrored, 639 to
  // 0 gives the same two values exchanged. Padded to 1024, the right edge becomes 639.99/1024, so
  // the padding stays out of the picture.
  const float u2 = (static_cast<float>(sx2) + (sx1 <= sx2 ? 0.99f : 0.01f)) / texture_width;
  const float v1 = (static_cast<float>(sy1) + (sy1 <= sy2 ? 0.01f : 0.99f)) / texture_height;
  const float v2 = (static_cast<float>(sy2) + (sy1 <= sy2 ? 0.99f : 0.01f)) / texture_height;
  append_textured_quad(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                       static_cast<float>(bottom), u1, v1, u2, v2);
}

}  // namespace rt
