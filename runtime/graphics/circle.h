// Circles, ellipses and arcs, with optional radius lines to the ends of an arc.
#pragma once

#include <cstdint>

namespace rt {

// Bits of the `given` mask of draw_circle.
inline constexpr int circle_relative = 1;  // the centre is an offset from the graphics cursor
inline constexpr int circle_color_given = 2;
inline constexpr int circle_start_given = 4;
inline constexpr int circle_end_given = 8;
inline constexpr int circle_aspect_given = 16;

// The default aspect (vertical radius over horizontal) of a screen mode: 4/3 x height / width of
// the mode's screen.
double default_aspect(int compat_mode);

// Draws on dest_image a circle of `radius` around (x, y), or the arc from `start` to `end`
// (radians, default 0 to 2 pi; a negative angle also draws a radius line from the centre to that
// end), squeezed by `aspect` (default: the mode's). The graphics cursor moves to the centre.
// A text image or an angle above 2 pi is error 5. A curve that cannot reach the clip rectangle
// (it lies outside it, or the rectangle lies in its hole) draws nothing, whatever its size; one
// that might, with a radius above 2^20 pixels, is error 6 and leaves the cursor where it was.
void draw_circle(double x, double y, double radius, std::uint32_t color, double start, double end, double aspect,
                 int given);

}  // namespace rt
