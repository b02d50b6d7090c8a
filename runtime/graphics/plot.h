// The single-pixel store that every drawing operation ends in, and the blending tables behind it.
#pragma once

#include <cstdint>

namespace rt {

// Makes, once, the two tables that alpha-blend a colour into a 32-bit pixel: 256 x 256 x 256
// blended channels (alpha, new channel, old channel; each alpha's row is filled on its first
// use) and 256 x 256 combined alphas (alpha, old alpha). allocate_image calls it when the first
// 32-bit image is created; plot_pixel also makes them on first need. Running out of memory here
// is the critical "Out of memory" error 257. Program thread only.
void ensure_blend_tables();

// Stores `color` at pixel (x, y) of dest_image, which the caller has already checked to lie
// inside the image. A palette image gets color AND color_mask. A 32-bit image with blend_off
// gets the colour itself; otherwise the colour's alpha A decides: 0 writes nothing, 255 writes
// the colour, 127 and 128 average old and new, any other alpha blends through the tables.
// An internal store: it does not look at pending_error (its callers do) and does nothing on a
// text image or without a dest_image.
void plot_pixel(int x, int y, std::uint32_t color);

}  // namespace rt
