// Pages for the printing tests: an image record with its own memory, selected as dest_image for
// the life of the fixture, with the fields a new page of its mode starts with. Expected glyphs
// come from the packed glyph rows (glyph_rows.h), not from the working font tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/errors.h"
#include "runtime/core/strings.h"
#include "runtime/graphics/font.h"
#include "runtime/graphics/glyph_rows.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/image_table.h"
#include "runtime/text/print.h"
#include "support/runtime_reset.h"

namespace print_test {

// A graphics page of `width` x `height` palette pixels (4 colour bits, as mode 12), or a text
// page of `width` x `height` cells (as mode 0).
class test_page {
 public:
  enum kind { graphics, text };

  test_page(int width, int height, kind k = graphics, int font = 16) {
    test_support::reset_runtime_flags();
    rt::init_fonts();
    rt::set_control_characters(1);
    palette_.assign(256, 0);
    if (k == text) {
      memory_.resize(static_cast<std::size_t>(width) * height * 2);
      for (std::size_t i = 0; i < memory_.size(); i += 2) {
        memory_[i] = 32;
        memory_[i + 1] = 7;
      }
    } else {
      memory_.assign(static_cast<std::size_t>(width) * height, 0);
    }
    if (!rt::init_image_record(record_, memory_.data(), palette_.data(), width, height, k == text ? 0 : 12)) {
      throw std::invalid_argument("no page of " + std::to_string(width) + " x " + std::to_string(height));
    }
    if (font != record_.font) rt::apply_font(font, &record_);
    rows_ = rt::text_rows(record_, record_.font);
    saved_dest_ = rt::dest_image;
    rt::dest_image = &record_;
  }
  ~test_page() {
    rt::dest_image = saved_dest_;
    rt::pending_error.store(0);
    rt::set_control_characters(1);
  }
  test_page(const test_page&) = delete;
  test_page& operator=(const test_page&) = delete;

  rt::image_record& record() { return record_; }
  int width() const { return record_.width; }
  int height() const { return record_.height; }
  int rows() const { return rows_; }
  const std::vector<std::uint8_t>& memory() const { return memory_; }

  // Graphics pages.
  std::uint8_t at(int x, int y) const { return memory_[static_cast<std::size_t>(y) * record_.width + x]; }
  void fill(std::uint8_t value) { std::memset(memory_.data(), value, memory_.size()); }
  // Every pixel of pixel rows y1..y2 equals `value`.
  bool rows_are(int y1, int y2, std::uint8_t value) const {
    for (int y = y1; y <= y2; ++y)
      for (int x = 0; x < record_.width; ++x)
        if (at(x, y) != value) return false;
    return true;
  }

  // Text pages: the code and attribute of a cell (1-based column and row).
  std::uint8_t code(int column, int row) const { return memory_[cell(column, row)]; }
  std::uint8_t attribute(int column, int row) const { return memory_[cell(column, row) + 1]; }
  // The codes of one text row as a string.
  std::string row_text(int row) const {
    std::string out;
    for (int c = 1; c <= record_.width; ++c) out += static_cast<char>(code(c, row));
    return out;
  }

  // Whether the glyph row `r` of `code` in `font` has its pixel `x` set.
  static bool ink(int font, std::uint8_t code, int r, int x) {
    const std::uint8_t bits = font == 8    ? rt::glyph_rows_8x8[code * 8 + r]
                              : font == 14 ? rt::glyph_rows_8x16[code * 16 + r + 1]
                                           : rt::glyph_rows_8x16[code * 16 + r];
    return (bits & (0x80 >> x)) != 0;
  }

  // Checks that the graphics cell at (column, row) shows `code`: `ink_value` on the glyph's
  // pixels and `paper_value` elsewhere (-1: that pixel class must hold `untouched`).
  ::testing::AssertionResult cell_shows(int column, int row, std::uint8_t code, int ink_value, int paper_value,
                                        int untouched = 0) const {
    const int w = rt::font_width(record_.font), h = rt::font_height(record_.font);
    for (int r = 0; r < h; ++r) {
      for (int x = 0; x < w; ++x) {
        const int px = (column - 1) * w + x, py = (row - 1) * h + r;
        const int wanted = ink(record_.font, code, r, x) ? ink_value : paper_value;
        const int expected = wanted < 0 ? untouched : wanted;
        if (at(px, py) != expected) {
          return ::testing::AssertionFailure()
                 << "cell (" << column << ", " << row << ") code " << int(code) << ": pixel (" << px << ", " << py
                 << ") is " << int(at(px, py)) << ", expected " << expected;
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

 private:
  std::size_t cell(int column, int row) const {
    return (static_cast<std::size_t>(row - 1) * record_.width + (column - 1)) * 2;
  }
  rt::image_record record_;
  std::vector<std::uint8_t> memory_;
  std::vector<std::uint32_t> palette_;
  int rows_ = 0;
  rt::image_record* saved_dest_ = nullptr;
};

// Prints text (a literal, so it stays the caller's) with or without the line end.
inline void print(std::string_view bytes, int new_line = 0) {
  rt::string_desc* s = rt::string_from_literal(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  rt::print_string(s, new_line);
  rt::string_free(s);
}

}  // namespace print_test
