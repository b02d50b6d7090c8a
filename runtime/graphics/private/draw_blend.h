// Alpha blending of one 32-bit colour into a 32-bit pixel, shared by plot_pixel, fill_rect and
// flood_fill.
#pragma once

#include <cstdint>

namespace rt::draw {

// Blended channel of alpha a, new channel n, old channel o: blend_channels[(a << 16) | (n << 8) | o],
// valid for an alpha once blend_channel_row(a) has built its row.
// Combined alpha of alpha a over old alpha o: blend_alphas[(a << 8) | o].
// Both null until ensure_blend_tables has run. Written by the program thread, read by it.
extern const std::uint8_t* blend_channels;
extern const std::uint8_t* blend_alphas;

// The 256 x 256 blended channels of alpha `alpha` (new channel, old channel), built on first
// need: one row is a fraction of a millisecond, where all 256 at once took longer than any
// drawing call should. Builds the tables on first need. Program thread only.
const std::uint8_t* blend_channel_row(std::uint32_t alpha);

// The pixel that results from writing `color` over `old` with blending on (the caller handles
// blend_off). Builds the tables on first need.
std::uint32_t blend_over(std::uint32_t old, std::uint32_t color);

}  // namespace rt::draw
