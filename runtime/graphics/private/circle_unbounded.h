// draw_circle without its two guards, for the tests that compare the two: it walks every circle
// whose centre and radius are finite, even one whose curve cannot reach the clip rectangle, and
// walks a radius of any size (which can take minutes). Nothing else calls it.
#pragma once

#include <cstdint>

namespace rt {

void draw_circle_unbounded(double x, double y, double radius, std::uint32_t colour, double start, double end,
                           double aspect, int given);

}  // namespace rt
