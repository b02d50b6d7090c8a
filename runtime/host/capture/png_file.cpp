#include "runtime/host/capture/png_file.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace rt {

namespace {

// The frame's words as bytes red, green, blue, row after row.
std::vector<std::uint8_t> rgb_bytes(const std::uint32_t* pixels, std::size_t count) {
  std::vector<std::uint8_t> bytes(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    bytes[i * 3 + 0] = static_cast<std::uint8_t>(pixels[i] >> 16);
    bytes[i * 3 + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
    bytes[i * 3 + 2] = static_cast<std::uint8_t>(pixels[i]);
  }
  return bytes;
}

}  // namespace

// libpng's simplified interface: it reports errors through the png_image, with no long jump
// through this code.
bool write_png(int file, const std::uint32_t* pixels, int width, int height, std::string& error) {
  if (width <= 0 || height <= 0 || pixels == nullptr) {
    close(file);
    error = "no picture";
    return false;
  }
  std::FILE* stream = fdopen(file, "wb");
  if (stream == nullptr) {
    error = std::strerror(errno);
    close(file);
    return false;
  }
  const std::vector<std::uint8_t> bytes = rgb_bytes(pixels, static_cast<std::size_t>(width) * height);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // A failed write leaves the system's reason in errno ("No space left on device"), which says
  // more than libpng's own message; either is the error.
  errno = 0;
  const bool written = png_image_write_to_stdio(&image, stream, 0, bytes.data(), 0, nullptr) != 0;
  if (!written) error = errno != 0 ? std::strerror(errno) : image.message;
  png_image_free(&image);
  errno = 0;
  const bool closed = std::fclose(stream) == 0;
  if (written && !closed) error = errno != 0 ? std::strerror(errno) : "cannot finish writing the file";
  return written && closed;
}

}  // namespace rt
