// The working storage of flood_fill, allocated on first use and kept: two frontier lists and a
// visited map of one byte per pixel. Exposed for the tests that watch it grow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt::draw {

struct frontier_entry {
  std::uint16_t x;
  std::uint16_t y;
  std::uint8_t directions;  // bit 1 left, 2 right, 4 up, 8 down
};

// First size of each frontier list; lists grow beyond it when a region needs more.
inline constexpr std::size_t frontier_start = 65536;
// First size of the visited map, in pixels; a larger image replaces it by one of its own size.
inline constexpr std::size_t visited_start = 640 * 480;

struct fill_storage {
  std::vector<frontier_entry> current;
  std::vector<frontier_entry> next;
  std::vector<std::uint8_t> visited;  // all zero between fills
};

// The storage of palette fills and that of 32-bit fills. Program thread only.
fill_storage& palette_fill_storage();
fill_storage& colour_fill_storage();

}  // namespace rt::draw
