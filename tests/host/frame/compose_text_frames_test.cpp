// Text frames redraw only cells: the cells that changed since the last frame, and in a slot that
// holds an older picture of the screen, also the cells redrawn since that picture. These tests
// drive the composer through random sequences (cells, blinking attributes, the cursor's place,
// shape, visibility and held line end, the blink clock, palette entries, the double-width font)
// with frames presented or left waiting so that every slot is reused, and check every pixel of
// every frame built against the whole screen drawn plainly, cell by cell.
#include "runtime/host/frame/compose_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/frame/composer_driver.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/host/present/presentation.h"

namespace {

using composer_test::compose;
using composer_test::fresh_composer;
using composer_test::present;

// The whole text screen drawn plainly: every cell's glyph in its colours (a blinking cell in the
// background colour in the second half of the blink), and the cursor's lines over its cell.
std::vector<std::uint32_t> plain_screen(const rt::image_record& page) {
  const int cell_width = rt::font_width(page.font), cell_height = rt::font_height(page.font);
  const int width = page.width * cell_width, height = page.height * cell_height;
  const int phase = static_cast<int>((rt::frame_counter.load() / 8) % 2);
  int cursor_col = page.cursor_col - 1, cursor_row = page.cursor_row - 1;
  if (page.line_end_hold == 2 && cursor_row < page.height - 1) cursor_col = 0, ++cursor_row;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  for (int row = 0; row < page.height; ++row) {
    for (int col = 0; col < page.width; ++col) {
      const std::uint8_t character = page.pixels[(row * page.width + col) * 2];
      const std::uint8_t attribute = page.pixels[(row * page.width + col) * 2 + 1];
      const int background = (attribute >> 4) & 7;
      const int foreground = (attribute & 0x80) != 0 && phase == 1 ? background : attribute & 15;
      const std::uint8_t* glyph = rt::glyph_pixels(page.font, character);
      const bool cursor_here = page.cursor_visible != 0 && phase == 1 && col == cursor_col && row == cursor_row;
      const rt::cursor_lines lines = rt::text_cursor_lines(page.cursor_start, page.cursor_end, cell_height);
      for (int y = 0; y < cell_height; ++y) {
        for (int x = 0; x < cell_width; ++x) {
          const bool ink = glyph[y * rt::glyph_row_stride + x * 8 / cell_width] != 0;
          std::uint32_t color = page.palette[ink ? foreground : background];
          if (cursor_here && y >= lines.first && y < lines.first + lines.count) color = page.palette[attribute & 15];
          out[static_cast<std::size_t>(row * cell_height + y) * width + col * cell_width + x] = color;
        }
      }
    }
  }
  return out;
}

TEST(TextFramesRedrawn, EveryFrameIsTheWholeScreenDrawnPlainly) {
  for (int columns : {80, 40}) {
    SCOPED_TRACE(std::to_string(columns) + " columns");
    fresh_composer(0);
    if (columns == 40) rt::set_width(0, 40, 25, 3);
    std::mt19937 random(static_cast<unsigned>(columns));
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<std::uint32_t> shown;
    composer_test::band_check bands;
    for (int step = 0; step < 120; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      rt::image_record& page = *rt::display_image.load();
      switch (below(7)) {
        case 0:
          for (int n = 1 + below(4); n > 0; --n) {
            const int cell = below(page.width * page.height);
            page.pixels[cell * 2] = static_cast<std::uint8_t>(below(256));
            page.pixels[cell * 2 + 1] = static_cast<std::uint8_t>(below(256));  // blinking ones too
          }
          break;
        case 1:
        case 2: {
          // The cursor moves to another cell, now and then with another shape or visibility (the
          // composer takes those when the cursor moves or blinks, not on their own).
          const auto cell_of = [&] {
            int col = page.cursor_col, row = page.cursor_row;
            if (page.line_end_hold == 2 && row < page.height) col = 1, ++row;
            return col * 1000 + row;
          };
          const int before = cell_of();
          while (cell_of() == before) {
            page.cursor_col = static_cast<std::int16_t>(1 + below(page.width + 1));
            page.cursor_row = static_cast<std::int16_t>(1 + below(page.height));
            page.line_end_hold = static_cast<std::uint8_t>(below(3));
          }
          if (below(2) == 0) {
            page.cursor_visible = static_cast<std::uint8_t>(below(2));
            page.cursor_start = static_cast<std::uint8_t>(below(8));
            page.cursor_end = static_cast<std::uint8_t>(below(8));
          }
          break;
        }
        case 3: rt::frame_counter.store(rt::frame_counter.load() + static_cast<std::uint64_t>(below(12))); break;
        case 4: page.palette[below(16)] = static_cast<std::uint32_t>(random()) | 0xFF000000u; break;
        default: break;
      }
      const std::vector<std::uint32_t> expected = plain_screen(*rt::display_image.load());
      rt::frame_slot* frame = compose();
      if (frame != nullptr) {
        ASSERT_TRUE(frame->pixels != nullptr);
        ASSERT_EQ(static_cast<std::size_t>(frame->width) * frame->height, expected.size());
        ASSERT_TRUE(std::memcmp(frame->pixels, expected.data(), expected.size() * 4) == 0)
            << "the frame is not the screen drawn plainly";
        EXPECT_EQ(bands.next(*frame), "");
        shown = expected;
      } else {
        ASSERT_TRUE(shown == expected) << "the screen changed but no frame was built";
      }
      if (below(3) != 0) present();
    }
  }
}

}  // namespace
