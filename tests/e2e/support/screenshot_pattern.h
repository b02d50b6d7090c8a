// The mode-12 picture the screenshot program draws, and the colours the default mode-12 palette
// gives its indices: what a saved screenshot must hold pixel for pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace e2e {

inline constexpr int screenshot_width = 640;
inline constexpr int screenshot_height = 480;

// The palette index at (x, y): all sixteen colours, in bands that differ along both axes, so a
// shifted, scaled or mirrored picture does not match.
inline int screenshot_pattern_index(int x, int y) { return (x / 8 + y / 6 + (x * y) / 97) % 16; }

// The sixteen colours of mode 12's default palette, 0x00RRGGBB.
inline constexpr std::uint32_t mode12_colors[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The whole picture the screenshot program draws, through the default palette: 0x00RRGGBB,
// row-major, screenshot_width by screenshot_height.
inline std::vector<std::uint32_t> screenshot_picture() {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(screenshot_width) * screenshot_height);
  for (int y = 0; y < screenshot_height; ++y) {
    for (int x = 0; x < screenshot_width; ++x) {
      pixels[static_cast<std::size_t>(y) * screenshot_width + x] = mode12_colors[screenshot_pattern_index(x, y)];
    }
  }
  return pixels;
}

}  // namespace e2e
