// Flood fill: the region 4-connected to a point through pixels that are not of the border colour,
// within the clipping rectangle.
#pragma once

#include <cstdint>

namespace rt {

// Bits of the `given` mask of flood_fill.
inline constexpr int fill_relative = 1;  // (x, y) is an offset from the graphics cursor
inline constexpr int fill_color_given = 2;
inline constexpr int fill_border_given = 4;
inline constexpr int fill_tile_given = 8;  // a tile pattern: the tiled fill's business, not this one

// Fills dest_image from (x, y) with `fill` (default fg_color) up to `border` (default the fill
// colour). The graphics cursor moves to (x, y) and draw_color becomes the fill colour even when
// nothing is filled (a seed outside the clipping rectangle or on the border colour). Filled run by
// run along the rows, from a stack of spans that grows as needed, so any region of any image
// fills completely.
// A text image is error 5.
void flood_fill(float x, float y, std::uint32_t fill, std::uint32_t border, int given);

}  // namespace rt
