// A tiny in-memory image for the drawing tests: its own pixel buffer and palette, selected as
// dest_image and source_image for the life of the fixture, every other field set up by the
// run-time as a new image of its mode starts.
#pragma once

#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "runtime/base/errors.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/image_table.h"
#include "support/runtime_reset.h"

namespace draw_test {

using pixel_set = std::set<std::pair<int, int>>;  // (x, y)

class test_image {
 public:
  // mode 32 makes a 32-bit image; any other mode a palette image with that mode's colour depth.
  test_image(int width, int height, int mode = 12) : words_(mode == 32 ? width * height : 0) {
    test_support::reset_runtime_flags();
    if (mode != 32) {
      bytes_.assign(static_cast<std::size_t>(width) * height, 0);
      palette_.assign(256, 0);
    }
    std::uint8_t* pixels = mode == 32 ? reinterpret_cast<std::uint8_t*>(words_.data()) : bytes_.data();
    if (!rt::init_image_record(record_, pixels, palette_.empty() ? nullptr : palette_.data(), width, height, mode)) {
      throw std::invalid_argument("no image of mode " + std::to_string(mode));
    }
    saved_dest_ = rt::dest_image;
    saved_source_ = rt::source_image;
    rt::dest_image = &record_;
    rt::source_image = &record_;
  }
  ~test_image() {
    rt::dest_image = saved_dest_;
    rt::source_image = saved_source_;
    rt::pending_error.store(0);
  }
  test_image(const test_image&) = delete;
  test_image& operator=(const test_image&) = delete;

  rt::image_record& record() { return record_; }
  int width() const { return record_.width; }
  int height() const { return record_.height; }

  std::uint32_t at(int x, int y) const {
    std::size_t i = static_cast<std::size_t>(y) * record_.width + x;
    return record_.bytes_per_pixel == 4 ? words_[i] : bytes_[i];
  }
  void put(int x, int y, std::uint32_t value) {
    std::size_t i = static_cast<std::size_t>(y) * record_.width + x;
    if (record_.bytes_per_pixel == 4)
      words_[i] = value;
    else
      bytes_[i] = static_cast<std::uint8_t>(value);
  }
  void fill(std::uint32_t value) {
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) put(x, y, value);
  }
  // Every pixel whose value differs from `background`.
  pixel_set lit(std::uint32_t background = 0) const {
    pixel_set out;
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        if (at(x, y) != background) out.insert({x, y});
    return out;
  }
  // The pixels with exactly `value`.
  pixel_set with(std::uint32_t value) const {
    pixel_set out;
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        if (at(x, y) == value) out.insert({x, y});
    return out;
  }
  // How many pixels have exactly `value`.
  std::size_t count(std::uint32_t value) const {
    std::size_t n = 0;
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) n += at(x, y) == value;
    return n;
  }
  // A picture of the image for failure messages: '.' for 0, a hex digit otherwise.
  std::string picture() const {
    std::string out = "\n";
    for (int y = 0; y < height(); ++y) {
      for (int x = 0; x < width(); ++x) {
        std::uint32_t v = at(x, y);
        out += v == 0 ? '.' : "0123456789abcdef"[v & 15];
      }
      out += '\n';
    }
    return out;
  }

 private:
  rt::image_record record_;
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint32_t> words_;
  std::vector<std::uint32_t> palette_;
  rt::image_record* saved_dest_ = nullptr;
  rt::image_record* saved_source_ = nullptr;
};

// The pixels marked "#" in a picture given as rows of text, moved by (left, top).
inline pixel_set from_picture(const std::vector<std::string>& rows, int left = 0, int top = 0) {
  pixel_set out;
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == '#') out.insert({left + static_cast<int>(x), top + static_cast<int>(y)});
  return out;
}

}  // namespace draw_test
