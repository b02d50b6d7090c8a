// Reading a PNG file back for comparison with what a program showed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct png_picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row-major
  std::string error;                  // why it could not be read; empty when it was
};

png_picture read_png(const std::string& path);

}  // namespace e2e
