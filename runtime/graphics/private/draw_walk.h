// The line walker shared by styled and plain lines: one pixel per step along the major axis, the
// minor coordinate carried as a 32-bit float and rounded half away from zero.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdlib>

#include "runtime/graphics/private/draw_round.h"
#include "runtime/graphics/private/line_clip.h"

namespace rt::draw {

// round_away for the walker's minor coordinate, which stays within the clipping rectangle (give
// or take the float drift), so it needs no saturation: +-0.5 in double is exact for any float.
inline int walk_round(float v) {
  const double d = v;
  return static_cast<int>(d < 0 ? d - 0.5 : d + 0.5);
}

// Walks the clipped line `c` (both ends inside the clipping rectangle (cx1, cy1)-(cx2, cy2)),
// calling put(x, y) for each pixel whose pattern bit is set. With `styled` the 32-bit pattern is
// rotated left by one before each pixel and bit 0 decides; otherwise every pixel is put. The
// float walk can drift by a fraction of a pixel on very long lines; a minor coordinate that
// would leave the rectangle is not put, so nothing outside it is ever written.
template <bool styled, class Put>
void walk_line(const clipped_line& c, std::uint32_t pattern, int cx1, int cy1, int cx2, int cy2, Put put) {
  const int dx = std::abs(c.x1 - c.x2);
  const int dy = std::abs(c.y1 - c.y2);
  if (dx > dy) {
    float v = static_cast<float>(c.y1);
    const float step = static_cast<float>(static_cast<long double>(c.y2 - c.y1) / dx);
    const int sx = c.x2 < c.x1 ? -1 : 1;
    int x = c.x1;
    for (int i = 0; i <= dx; ++i) {
      const int y = walk_round(v);
      bool on = true;
      if constexpr (styled) {
        pattern = std::rotl(pattern, 1);
        on = (pattern & 1) != 0;
      }
      if (on && y >= cy1 && y <= cy2) put(x, y);
      x += sx;
      v = v + step;
    }
  } else {
    float v = static_cast<float>(c.x1);
    const float step = dy == 0 ? 0.0f : static_cast<float>(static_cast<long double>(c.x2 - c.x1) / dy);
    const int sy = c.y2 < c.y1 ? -1 : 1;
    int y = c.y1;
    for (int i = 0; i <= dy; ++i) {
      const int x = walk_round(v);
      bool on = true;
      if constexpr (styled) {
        pattern = std::rotl(pattern, 1);
        on = (pattern & 1) != 0;
      }
      if (on && x >= cx1 && x <= cx2) put(x, y);
      y += sy;
      v = v + step;
    }
  }
}

}  // namespace rt::draw
