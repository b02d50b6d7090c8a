// PNG files of frames: writing a frame as an 8-bit RGB picture.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

// Writes width by height pixels (0xAARRGGBB words, row-major; alpha left out) as an 8-bit RGB PNG
// to the open file descriptor `file`, and closes it in every case. False with `error` saying why.
bool write_png(int file, const std::uint32_t* pixels, int width, int height, std::string& error);

}  // namespace rt
