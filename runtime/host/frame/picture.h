// A picture as the display host shows it, apart from any frame slot: what a screenshot saves, a
// clip's frames and the frames a timedemo hashes.
#pragma once

#include <cstdint>
#include <vector>

namespace rt {

struct picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // width * height words 0xAARRGGBB, row-major
};

}  // namespace rt
