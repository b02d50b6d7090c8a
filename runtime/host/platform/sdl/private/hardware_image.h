// The record behind a hardware image id, and the padding used when a texture of the image's own
// size cannot be had.
#pragma once

#include <cstdint>
#include <vector>

namespace rt {

struct hardware_image {
  int width;
  int height;
  unsigned texture;      // OpenGL texture name, 0 until uploaded
  unsigned framebuffer;  // 0 unless the image was used as a drawing destination
  int padded;            // 0 own size, 1 padded to powers of two, 2 built as mipmaps
  int padded_width;
  int padded_height;
  const std::uint32_t* pixel_copy;  // pixels waiting for a deferred upload, else null
  int owns_pixel_copy;              // 1 when pixel_copy was allocated by the store
  int filter;                       // cached: 0 nearest, 1 linear, -1 not yet set
  int wrap;                         // cached: 1 clamp to edge, -1 not yet set
  int blending;                     // 1 when the program switched blending on (atomic_ref access)
};

// The next power of two at or above n (n itself when it is one); 1 for n below 1.
int next_power_of_two(int n);

// Copies width by height pixels into `buffer` at the next powers of two in each direction, with
// the column right of the last column repeating the last column and the row below the last row
// repeating the last row (its extra pixel included); the rest is zero. Sets the padded size.
void pad_to_power_of_two(const std::uint32_t* pixels, int width, int height, std::vector<std::uint32_t>& buffer,
                         int& padded_width, int& padded_height);

}  // namespace rt
