// The working storage of flood_fill, allocated on first use and kept: a stack of row spans still
// to look at and a visited map of one byte per pixel. Exposed for the tests that watch it grow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt::draw {

// Pixels x1..x2 (inclusive) of row y, to be searched for pixels of the region not yet filled:
// the row above (dy -1) or below (dy 1) a run filled in row y - dy over the same pixels; dy 0 for
// the seed.
struct fill_span {
  std::int32_t x1;
  std::int32_t x2;
  std::int32_t y;
  std::int32_t dy;
};

// First size of the span stack; it grows beyond it when a region needs more.
inline constexpr std::size_t span_stack_start = 1024;
// First size of the visited map, in pixels; a larger image replaces it by one of its own size.
inline constexpr std::size_t visited_start = 640 * 480;

struct fill_storage {
  std::vector<fill_span> spans;
  std::vector<std::uint8_t> visited;  // all zero between fills
};

// The storage of palette fills and that of 32-bit fills. Program thread only.
fill_storage& palette_fill_storage();
fill_storage& color_fill_storage();

}  // namespace rt::draw
