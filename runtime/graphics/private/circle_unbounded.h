// draw_circle without its guards against hostile sizes and without its replay of recorded walks,
// for the tests that compare the two: it rejects a circle wholly outside the clip rectangle as
// draw_circle does, and walks every other circle whose centre and radius are numbers, even one
// whose curve cannot reach the clip rectangle, a radius of any size (which can take minutes), and
// a small full circle of the same radii as the last. Nothing else calls it.
#pragma once

#include <cstdint>

namespace rt {

void draw_circle_unbounded(double x, double y, double radius, std::uint32_t color, double start, double end,
                           double aspect, int given);

}  // namespace rt
