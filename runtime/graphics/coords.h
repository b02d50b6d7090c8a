// Program coordinates and pixels: the three coordinate modes, the view (clipping rectangle and
// origin) and the window (a linear map from program coordinates).
//
// coord_mode 0 takes coordinates as pixels, 1 adds the view origin, 2 maps through the window
// first: pixel = round(scale * x + offset) + origin. Rounding is to the nearest integer with
// halves to the even neighbour.
#pragma once

#include <cstdint>

#include "runtime/graphics/image.h"

namespace rt {

struct pixel_point {
  int x;
  int y;
};

// The pixel of a program coordinate for lines, boxes, fills and pixel reads: a window product is
// stored as a 32-bit float before it is rounded.
pixel_point line_pixel(const image_record& image, float x, float y);

// The pixel of a single point: the window product is rounded at full (extended) precision.
pixel_point point_pixel(const image_record& image, float x, float y);

// A program coordinate as an unrounded pixel position in double precision, for circles.
struct exact_point {
  double x;
  double y;
};
exact_point exact_pixel(const image_record& image, double x, double y);

// The graphics cursor as a view-relative pixel position, unrounded.
long double cursor_view_x(const image_record& image);
long double cursor_view_y(const image_record& image);

// Bits of the `given` mask of set_window.
inline constexpr int window_corners_given = 1;
inline constexpr int window_screen_orientation = 2;  // y grows downwards

// Sets (or, without corners, removes) the window of dest_image. Corners with equal x or equal y
// values, a text image, or screen orientation without corners are error 5. Keeps the graphics
// cursor on the same pixel.
void set_window(float x1, float y1, float x2, float y2, int given);

// Bits of the `given` mask of set_view.
inline constexpr int view_corners_given = 1;
inline constexpr int view_screen_coordinates = 2;  // the origin stays (0, 0)
inline constexpr int view_fill_given = 4;
inline constexpr int view_border_given = 8;

// Sets (or, without corners, removes) the view of dest_image: the corners, inside the image,
// become the clipping rectangle and, unless screen coordinates are asked for, the origin of
// view-relative coordinates. Optionally fills the rectangle and draws a border just outside it.
// A text image is error 5, as are corners outside the image and bits 2, 4 or 8 without corners.
void set_view(int x1, int y1, int x2, int y2, std::uint32_t fill_color, std::uint32_t border_color, int given);

// The graphics cursor of dest_image (the one-argument form of the pixel query): n, rounded, is
// 0 for its x as a rounded view-relative pixel, 1 for its y, 2 and 3 for x and y in program
// coordinates. Any other n, or a text image, is error 5 and gives 0.
float graphics_cursor_query(float n);

}  // namespace rt
