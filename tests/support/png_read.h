// Reading a PNG file back, for comparing a saved screenshot with the picture it should hold.
// Used by the unit tests and by the end-to-end tests; the run-time itself only writes PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct png_picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row-major
  std::string error;                  // why it could not be read; empty when it was
};

// The picture in the file at `path`, as 8-bit RGB; width and height 0 with `error` set when it
// cannot be read (no file, not a PNG, cut short).
png_picture read_png(const std::string& path);

}  // namespace test_support
