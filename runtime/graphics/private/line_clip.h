// The clipping and line walking that the line operations and circles share inside graphics.
#pragma once

#include <cstdint>

namespace rt {

struct clipped_line {
  bool visible;
  int x1, y1, x2, y2;
  int skip;  // steps by which the first point moved, to keep a style pattern in phase
};

// Clips the pixel line (x1, y1)-(x2, y2) to the inclusive rectangle (cx1, cy1)-(cx2, cy2).
clipped_line clip_line(int x1, int y1, int x2, int y2, int cx1, int cy1, int cx2, int cy2);

// A styled line in program coordinates of dest_image: converted, clipped and walked, plotting
// where the style's bits say.
void styled_line(float x1, float y1, float x2, float y2, std::uint32_t color, std::uint32_t style);

// A solid line in pixels of dest_image, clipped to its clipping rectangle.
void plain_line(int x1, int y1, int x2, int y2, std::uint32_t color);

// A filled box in program coordinates of dest_image, clipped to its clipping rectangle.
void fill_box(float x1, float y1, float x2, float y2, std::uint32_t color);

// plot_pixel when (x, y) lies inside dest_image's clipping rectangle, else nothing.
void plot_clipped(int x, int y, std::uint32_t color);

}  // namespace rt
