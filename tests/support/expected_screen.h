// Expected pictures of the 640 by 480, 16-colour screen, built from the rules of printing (the
// 8 by 16 glyphs of the built-in font, each cell painted in its foreground and background
// colours) rather than from the program's output, and their comparison with the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

struct expected_screen {
  static constexpr int width = 640;
  static constexpr int height = 480;

  explicit expected_screen(std::uint8_t background = 0) : pixels(width * height, background) {}

  // `text` printed from text row `row`, column `column` (both from 1), one 8 by 16 cell per
  // character, ink in `foreground` and the rest of each cell in `background`.
  void print(int row, int column, std::string_view text, std::uint8_t foreground, std::uint8_t background = 0);

  void set(int x, int y, std::uint8_t color) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[y * width + x] = color;
  }
  std::uint8_t at(int x, int y) const { return pixels[y * width + x]; }

  std::vector<std::uint8_t> pixels;
};

// Whether pixel (x, y) of the 8 by 16 glyph of `code` is ink.
bool glyph_ink(std::uint8_t code, int x, int y);

// Compares the screen with the fixture, skipping the pixels for which `skip` returns true;
// returns a description of the first few differences, empty when they agree.
std::string compare_screen(const std::vector<std::uint8_t>& screen, const expected_screen& expected,
                           bool (*skip)(int x, int y) = nullptr);

}  // namespace test_support
