// The texture store: hardware images, one OpenGL texture each, kept in a locked object list so
// that the program thread may create deferred images while the window thread draws them.
#pragma once

#include <cstdint>

#include "runtime/graphics/hardware_images.h"
#include "runtime/host/port/platform.h"

namespace rt {

// Flags of create_hardware_image.
inline constexpr int hardware_image_deferred = 1;     // upload on first use; keep the pixels until then
inline constexpr int hardware_image_copy_pixels = 2;  // with deferred: copy the pixels now

// Start-up: makes the locked list of hardware images. False when no memory could be had.
bool init_hardware_images();

// The store's operations for the image table (deferred copies, freeing, blending switches).
const texture_operations* store_texture_operations(port::hardware_image_operations_entry = {});

// Makes a hardware image of width by height 32-bit pixels (0xAARRGGBB, row-major). Without
// hardware_image_deferred the texture is uploaded at once (window thread only, with the OpenGL
// context current). Returns the image's id, or 0 when no record could be made.
int create_hardware_image(int width, int height, const std::uint32_t* pixels, int flags);

// Replaces the rows first_row to last_row of an uploaded image of its own size with those rows of
// `pixels` (the whole image's pixels, row-major). False, with nothing changed, when the image is
// unknown, not uploaded yet, padded, or the rows lie outside it. Window thread, with the OpenGL
// context current.
bool update_hardware_image_rows(int id, int first_row, int last_row, const std::uint32_t* pixels);

// Deletes the image's framebuffer, texture and pixel copy. An id that names no image shows the
// alert "free_hardware_img: image does not exist". Window thread.
void free_hardware_image(int id);

// Whether `id` names an existing hardware image. Any thread.
bool hardware_image_exists(int id);

// Frees the image on the window thread at its next presentation (only that thread may delete
// textures). Any thread. An id that names no image shows the alert of free_hardware_image.
void request_hardware_image_free(int id);
// Window thread: frees the images asked for by request_hardware_image_free.
void free_requested_hardware_images();

// The program's blending switch of a hardware image. Any thread.
void set_hardware_image_blending(int id, bool on);
bool hardware_image_blending(int id);

// Queues the source rectangle (sx1, sy1)-(sx2, sy2) of image `id` (in image pixels) for drawing
// over the client rectangle (left, top)-(right, bottom) (inclusive pixels) of destination 0, the
// window. Swapped destination corners mirror the picture. Window thread; the quads go to OpenGL
// in one batch at flush_drawing or at the next change of drawing state.
void draw_hardware_image(int left, int top, int right, int bottom, int id, int destination, int sx1, int sy1, int sx2,
                         int sy2, bool blending, bool smoothing);

}  // namespace rt
