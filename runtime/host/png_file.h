// PNG files of frames: writing a frame as an 8-bit RGB picture, and reading one back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rt {

// Writes width by height pixels (0xAARRGGBB words, row-major; alpha left out) as an 8-bit RGB PNG
// to the open file descriptor `file`, and closes it in every case. False with `error` saying why.
bool write_png(int file, const std::uint32_t* pixels, int width, int height, std::string& error);

// A PNG read back as 0xFFRRGGBB words; width and height 0 with `error` set when it cannot be read.
struct png_picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::string error;
};
png_picture read_png(const std::string& path);

}  // namespace rt
