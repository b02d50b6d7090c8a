/*
 * Reads a PNG file into packed pixels in two steps: the header gives the size, then the whole
 * image is decoded to RGB bytes.
 */
#include "support/png_read.h"

#include <png.h>

namespace test_support {

// libpng's simplified interface: it reports errors through the png_image, with no long jump
// through this code.
png_picture read_png(const std::string& path) {
  png_picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    picture.error = image.message;
    return picture;
  }
  image.format = PNG_FORMAT_RGB;
  // The size depends on the format set above: three bytes a pixel, so 2 by 2 pixels take 12.
  std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
    picture.error = image.message;
    png_image_free(&image);
    return picture;
  }
  // Set only after decoding succeeds, so a failed read keeps 0.
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    // Bytes 0x12, 0x34, 0x56 become 0x00123456.
    picture.pixels[i] = std::uint32_t{bytes[i * 3]} << 16 | std::uint32_t{bytes[i * 3 + 1]} << 8 | bytes[i * 3 + 2];
  }
  return picture;
}

}  // namespace test_support
