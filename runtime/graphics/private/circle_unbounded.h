// draw_circle's written steps, for the tests that compare it with them. Nothing else calls these.
//
// draw_circle_unbounded: without the guards against hostile sizes and without the replay of
// recorded walks. It rejects a circle wholly outside the clip rectangle as draw_circle does, and
// walks every other circle whose centre and radius are numbers, even one whose curve cannot reach
// the clip rectangle, a radius of any size (which can take minutes), and a small full circle of
// the same radii as the last.
//
// draw_circle_walked: draw_circle with its guards and quick rejections, walking every circle it
// draws instead of replaying a recorded walk.
#pragma once

#include <cstdint>

namespace rt {

void draw_circle_unbounded(double x, double y, double radius, std::uint32_t color, double start, double end,
                           double aspect, int given);
void draw_circle_walked(double x, double y, double radius, std::uint32_t color, double start, double end, double aspect,
                        int given);

}  // namespace rt
