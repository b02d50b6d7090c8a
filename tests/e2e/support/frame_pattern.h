// The test picture that e2e programs inject as a frame and e2e tests look for on the screen.
#pragma once

#include <cstdint>

namespace e2e {

// Opaque 0xAARRGGBB; every channel varies with the position, so a shifted, scaled or mirrored
// picture does not match.
inline std::uint32_t frame_pattern(int x, int y) {
  const std::uint32_t red = static_cast<std::uint32_t>(x * 3 + y) & 0xFFu;
  const std::uint32_t green = static_cast<std::uint32_t>(y * 5 + x / 2) & 0xFFu;
  const std::uint32_t blue = static_cast<std::uint32_t>(x ^ y) & 0xFFu;
  return 0xFF000000u | red << 16 | green << 8 | blue;
}

}  // namespace e2e
