// Points, lines and boxes on dest_image, pixel reads from source_image, and the box filling that
// fills, views and printing share.
#pragma once

#include <cstdint>

namespace rt {

// Bits of the `given` mask of set_pixel and reset_pixel.
inline constexpr int point_relative = 1;  // (x, y) is an offset from the graphics cursor
inline constexpr int point_color_given = 2;

// Plots one point in the given colour (default fg_color) and moves the graphics cursor there.
// Rounded at full precision; outside the clipping rectangle nothing is drawn. Text image: error 5.
void set_pixel(float x, float y, std::uint32_t color, int given);
// As set_pixel, with the colour defaulting to bg_color.
void reset_pixel(float x, float y, std::uint32_t color, int given);

// The value of the pixel of source_image at (x, y): a palette index (0 to 255) or a 32-bit colour;
// -1 outside source_image's clipping rectangle. A text image is error 5 and gives 0.
std::int64_t get_pixel(float x, float y);

// Shapes of draw_line.
inline constexpr int line_shape = 0;
inline constexpr int box_shape = 1;  // outline
inline constexpr int filled_box_shape = 2;

// Bits of the `given` mask of draw_line.
inline constexpr int line_first_given = 1;
inline constexpr int line_second_relative = 2;  // the second point is an offset from the first
inline constexpr int line_first_relative = 4;   // the first point is an offset from the cursor
inline constexpr int line_color_given = 8;
inline constexpr int line_style_given = 16;

// A line, box outline or filled box from the first point (default: the graphics cursor) to the
// second, in the colour (default fg_color) and 16-bit style (default 0xFFFF, solid; bit 15 is the
// first pixel). The graphics cursor ends at the second point. Text image: error 5.
void draw_line(float x1, float y1, float x2, float y2, std::uint32_t color, int shape, int style, int given);

// A filled box in pixels of dest_image, inclusive, not clipped: the caller guarantees that
// x1 <= x2 and y1 <= y2 and that the rectangle lies inside the image.
void fill_rect(int x1, int y1, int x2, int y2, std::uint32_t color);

}  // namespace rt
