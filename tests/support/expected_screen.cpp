/*
 * Paints the expected text into a pixel buffer glyph by glyph and compares a screen with it pixel
 * by pixel, reporting differences as text.
 */
#include "support/expected_screen.h"

#include <sstream>

#include "runtime/graphics/glyph_rows.h"

namespace test_support {

bool glyph_ink(std::uint8_t code, int x, int y) {
  // Each glyph takes 16 bytes, one per row, with the top bit leftmost: x = 0 tests 0x80, x = 7
  // tests 0x01.
  const std::uint8_t row_bits = rt::glyph_rows_8x16[code * 16 + y];
  return (row_bits & (0x80u >> x)) != 0;
}

void expected_screen::print(int row, int column, std::string_view text, std::uint8_t foreground,
                            std::uint8_t background) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Row 2, column 3 starts at pixel (16, 16). Text past column 80 is cut, not wrapped, since set
    // ignores points outside the picture.
    const int left = (column - 1 + static_cast<int>(i)) * 8;
    const int top = (row - 1) * 16;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        set(left + x, top + y, glyph_ink(static_cast<std::uint8_t>(text[i]), x, y) ? foreground : background);
      }
    }
  }
}

std::string compare_screen(const std::vector<std::uint8_t>& screen, const expected_screen& expected,
                           bool (*skip)(int x, int y)) {
  // Equal sizes are required first, because the loop below indexes both buffers by the fixed width
  // and height.
  if (screen.size() != expected.pixels.size()) {
    return "the screen holds " + std::to_string(screen.size()) + " pixels, not " +
           std::to_string(expected.pixels.size());
  }
  std::ostringstream out;
  int differences = 0;
  for (int y = 0; y < expected_screen::height; ++y) {
    for (int x = 0; x < expected_screen::width; ++x) {
      if (skip != nullptr && skip(x, y)) continue;
      const int got = screen[y * expected_screen::width + x];
      const int want = expected.at(x, y);
      if (got == want) continue;
      // Only the first eight are spelled out, but the total counts them all except skipped pixels.
      if (differences < 8) out << "(" << x << "," << y << ") is " << got << ", expected " << want << "; ";
      ++differences;
    }
  }
  if (differences == 0) return {};
  out << differences << " pixels differ";
  return out.str();
}

}  // namespace test_support
