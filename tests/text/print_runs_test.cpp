// Printing draws a run of characters a line at a time, 8 glyph pixels at a time. These tests print
// random strings (control characters among them) twice from the same starting page: once through
// print_string and once through the plain printer below, which advances one character at a time
// and draws every glyph pixel on its own from the packed glyph rows. Pixels, cells, cursor and
// line-end hold must come out the same.
#include "runtime/text/print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "runtime/graphics/font.h"
#include "runtime/graphics/glyph_rows.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/plot.h"
#include "runtime/text/clear_screen.h"
#include "runtime/text/private/print_grid.h"
#include "text/print_fixture.h"

namespace {

using print_test::test_page;

// ---- The plain printer: one character, one pixel at a time ----

namespace plain {

bool cell_fits(const rt::image_record& image) {
  if (image.is_text != 0) return image.cursor_col <= image.width;
  const int cell_width = rt::font_width(image.font);
  return (image.cursor_col - 1) * cell_width <= image.width - cell_width;
}

// Whether pixel x (0 to 7) of glyph row r of `code` is ink, from the packed rows.
bool ink(int font, std::uint8_t code, int r, int x) {
  const int base_font = font == 9 ? 8 : font == 15 ? 14 : font == 17 ? 16 : font;
  return test_page::ink(base_font, code, r, x);
}

void draw(rt::image_record& image, std::uint8_t code) {
  if (image.pixels == nullptr) return;
  const int column = image.cursor_col, row = image.cursor_row;
  if (image.is_text != 0) {
    if (column < 1 || column > image.width || row < 1 || row > image.height) return;
    std::uint8_t* cell = image.pixels + (static_cast<std::size_t>(row - 1) * image.width + (column - 1)) * 2;
    cell[0] = code;
    cell[1] = rt::print_detail::cell_attribute(image.fg_color, image.bg_color);
    return;
  }
  const int cell_width = rt::font_width(image.font), cell_height = rt::font_height(image.font);
  if (cell_width == 0) return;
  const int step = cell_width / 8;
  const int x0 = (column - 1) * cell_width, y0 = (row - 1) * cell_height;
  const bool draw_ink = (image.print_mode & 1) != 0, draw_paper = (image.print_mode & 2) != 0;
  for (int gy = 0; gy < cell_height; ++gy) {
    for (int gx = 0; gx < cell_width; ++gx) {
      const int x = x0 + gx, y = y0 + gy;
      if (x < 0 || x >= image.width || y < 0 || y >= image.height) continue;
      const bool on = ink(image.font, code, gy, gx / step);
      if (on ? !draw_ink : !draw_paper) continue;
      const std::uint32_t color = on ? static_cast<std::uint32_t>(image.fg_color) : image.bg_color;
      if (image.bytes_per_pixel == 1) {
        image.pixels[static_cast<std::size_t>(y) * image.width + x] =
            static_cast<std::uint8_t>(color & image.color_mask);
      } else {
        rt::plot_pixel(x, y, color);
      }
    }
  }
}

bool put_character(rt::image_record& image, std::uint8_t code, bool line_goes_on) {
  draw(image, code);
  image.cursor_col = static_cast<std::int16_t>(image.cursor_col + 1);
  if (cell_fits(image)) return false;
  if (line_goes_on) {
    rt::print_detail::advance_line(image);
    return true;
  }
  image.cursor_col = static_cast<std::int16_t>(rt::print_detail::last_column(image));
  image.line_end_hold = 1;
  return false;
}

bool inside_view_below_top(const rt::image_record& image) {
  return image.cursor_row > image.top_row && image.cursor_row <= image.bottom_row;
}

void control(rt::image_record& image, std::uint8_t code) {
  const int columns = rt::print_detail::last_column(image);
  switch (code) {
    case 28:
      if (image.cursor_row >= image.bottom_row && image.cursor_col >= columns) break;
      if (++image.cursor_col > columns) image.cursor_col = 1, ++image.cursor_row;
      break;
    case 29:
      if (image.cursor_col != 1) {
        --image.cursor_col;
      } else if (inside_view_below_top(image)) {
        image.cursor_col = static_cast<std::int16_t>(columns);
        --image.cursor_row;
      }
      break;
    case 30:
      if (inside_view_below_top(image)) --image.cursor_row;
      break;
    case 31:
      if (image.cursor_row >= image.top_row && image.cursor_row < image.bottom_row) ++image.cursor_row;
      break;
    case 12: rt::clear_screen(0, 0, 0); break;
    case 11:
      image.cursor_col = 1;
      image.cursor_row = image.top_row;
      break;
    case 10:
    case 13: rt::print_detail::advance_line(image); break;
    default: break;
  }
}

void print(const std::string& text, bool end_line, bool controls) {
  rt::image_record& image = *rt::dest_image;
  const auto length = static_cast<std::int64_t>(text.size());
  if (image.line_end_hold != 0) {
    if (length > 0) {
      image.line_end_hold = 0;
      rt::print_detail::advance_line(image);
    } else if (end_line) {
      image.line_end_hold = 0;
    }
  }
  bool wrapped = false;
  for (std::int64_t i = 0; i < length; ++i) {
    const auto code = static_cast<std::uint8_t>(text[i]);
    const bool line_goes_on = i + 1 < length || end_line;
    const bool is_control =
        code == 9 || code == 10 || code == 11 || code == 12 || code == 13 || (code >= 28 && code <= 31);
    if (!controls || !is_control) {
      wrapped = put_character(image, code, line_goes_on);
      continue;
    }
    wrapped = false;
    if (code == 9) {
      for (;;) {
        const bool last_space = image.cursor_col % 8 == 0;
        wrapped = put_character(image, ' ', !last_space || line_goes_on);
        if (last_space) break;
      }
    } else {
      control(image, code);
    }
  }
  if (end_line && !wrapped) rt::print_detail::advance_line(image);
}

}  // namespace plain

// ---- The comparison ----

// What a print leaves: the page's memory, the 32-bit pixels of a 32-bit page, the record.
struct page_state {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint32_t> words;
  rt::image_record record;
};

// A random string of printable characters with, now and then, a control character (never the
// bell, whose pause is a test of its own). Tabs only with `tabs`: on a page of fewer than eight
// columns a tab never reaches its stop and wraps for ever (so does the plain printer).
std::string random_text(std::mt19937& random, bool tabs) {
  static constexpr std::uint8_t controls[] = {10, 11, 12, 13, 28, 29, 30, 31, 9};
  const std::size_t control_count = std::size(controls) - (tabs ? 0 : 1);
  std::string text;
  const int length = static_cast<int>(random() % 200);
  for (int i = 0; i < length; ++i) {
    if (random() % 12 == 0) {
      text += static_cast<char>(controls[random() % control_count]);
    } else {
      int code = static_cast<int>(random() % 256);
      if (code == 7 || (code == 9 && !tabs)) code = 'x';
      text += static_cast<char>(code);
    }
  }
  return text;
}

struct page_kind {
  const char* name;
  test_page::kind kind;
  int bytes_per_pixel;  // of a graphics page: 1 or 4
  int width;
  int height;
};

class PrintRunsTest : public ::testing::Test {
 protected:
  void SetUp() override { rt::init_strings(); }
};

// Every font, every print mode, pages with and without partial cells, smaller than a cell, text
// pages and 32-bit pages (blended and not), text views, cursors anywhere (the held line end too),
// control characters interpreted or drawn, with and without the line end.
TEST_F(PrintRunsTest, SameAsThePlainPrinterOnRandomStrings) {
  const page_kind kinds[] = {
      {"whole cells", test_page::graphics, 1, 64, 48},
      {"partial cells", test_page::graphics, 1, 77, 53},
      {"under a cell", test_page::graphics, 1, 5, 6},
      {"one wide row", test_page::graphics, 1, 200, 16},
      {"text", test_page::text, 1, 12, 5},
      {"32-bit", test_page::graphics, 4, 50, 40},
  };
  std::mt19937 random(2024);
  for (const page_kind& k : kinds) {
    for (int font : {8, 9, 14, 15, 16, 17}) {
      for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(std::string(k.name) + " font " + std::to_string(font) + " round " + std::to_string(round));
        test_page page(k.width, k.height, k.kind, k.kind == test_page::text ? 16 : font);
        rt::image_record& r = page.record();
        std::vector<std::uint32_t> words;
        if (k.bytes_per_pixel == 4) {
          words.assign(static_cast<std::size_t>(k.width) * k.height, 0);
          for (std::uint32_t& w : words) w = random() % 3 == 0 ? 0x80402010u : 0xFF000000u | random();
          r.bytes_per_pixel = 4;
          r.color_bits = 32;
          r.color_mask = 0xFFFFFFFFu;
          r.pixels = reinterpret_cast<std::uint8_t*>(words.data());
          r.blend_off = static_cast<std::uint8_t>(random() % 2);
          r.fg_color = static_cast<std::int32_t>(random() % 2 == 0 ? 0xFFFFFFFFu : 0x80FF8000u);
          r.bg_color = random() % 2 == 0 ? 0xFF000000u : 0x40102030u;
        } else if (k.kind == test_page::graphics) {
          for (std::size_t i = 0; i < static_cast<std::size_t>(k.width) * k.height; ++i) r.pixels[i] = random() % 16;
          r.fg_color = static_cast<std::int32_t>(random() % 32);
          r.bg_color = random() % 32;
        } else {
          r.fg_color = static_cast<std::int32_t>(random() % 32);
          r.bg_color = random() % 8;
        }
        r.print_mode = static_cast<std::uint8_t>(random() % 4);
        const int rows = std::max(1, rt::print_detail::grid_rows(r));
        r.top_row = static_cast<std::int16_t>(1 + random() % rows);
        r.bottom_row = static_cast<std::int16_t>(r.top_row + random() % (rows - r.top_row + 1));
        r.cursor_row = static_cast<std::int16_t>(r.top_row + random() % (r.bottom_row - r.top_row + 1));
        r.cursor_col = static_cast<std::int16_t>(1 + random() % (rt::print_detail::last_column(r) + 1));
        r.line_end_hold = static_cast<std::uint8_t>(random() % 5 == 0 ? 1 : 0);
        const bool controls = random() % 4 != 0;
        rt::set_control_characters(controls ? 1 : 2);

        const std::vector<std::uint8_t> start_bytes = page.memory();
        const std::vector<std::uint32_t> start_words = words;
        const rt::image_record start = r;
        const bool tabs = rt::print_detail::grid_columns(r) >= 8;
        // Up to three prints in a row, each from where the last left the page.
        std::vector<std::pair<std::string, bool>> prints;
        for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n)
          prints.push_back({random_text(random, tabs), random() % 2 == 0});

        for (const auto& [text, end_line] : prints) print_test::print(text, end_line ? 1 : 0);
        const page_state fast{page.memory(), words, r};

        r = start;
        if (k.bytes_per_pixel == 4) {
          std::copy(start_words.begin(), start_words.end(), words.begin());
        } else {
          std::copy(start_bytes.begin(), start_bytes.end(), r.pixels);
        }
        for (const auto& [text, end_line] : prints) plain::print(text, end_line, controls);

        ASSERT_TRUE(page.memory() == fast.bytes) << "palette pixels or cells differ";
        ASSERT_TRUE(words == fast.words) << "32-bit pixels differ";
        EXPECT_EQ(r.cursor_col, fast.record.cursor_col);
        EXPECT_EQ(r.cursor_row, fast.record.cursor_row);
        EXPECT_EQ(r.line_end_hold, fast.record.line_end_hold);
      }
    }
  }
}

// Long runs that wrap and scroll many times, on every font, opaque and transparent: a run of one
// string covers several whole lines at once.
TEST_F(PrintRunsTest, LongRunsWrapAndScrollLikeTheCharactersOneByOne) {
  std::mt19937 random(7);
  for (int font : {8, 9, 14, 15, 16, 17}) {
    for (int mode : {1, 2, 3}) {
      for (bool end_line : {false, true}) {
        test_page page(160, 64, test_page::graphics, font);
        rt::image_record& r = page.record();
        page.fill(5);
        r.print_mode = static_cast<std::uint8_t>(mode);
        r.bg_color = 2;
        std::string text;
        for (int i = 0; i < 700; ++i) text += static_cast<char>(32 + random() % 95);
        const std::vector<std::uint8_t> start_bytes = page.memory();
        const rt::image_record start = r;
        print_test::print(text, end_line ? 1 : 0);
        const std::vector<std::uint8_t> fast = page.memory();
        const rt::image_record after = r;
        r = start;
        std::copy(start_bytes.begin(), start_bytes.end(), r.pixels);
        plain::print(text, end_line, true);
        ASSERT_TRUE(page.memory() == fast) << "font " << font << " mode " << mode << " end_line " << end_line;
        EXPECT_EQ(r.cursor_col, after.cursor_col);
        EXPECT_EQ(r.cursor_row, after.cursor_row);
        EXPECT_EQ(r.line_end_hold, after.line_end_hold);
      }
    }
  }
}

}  // namespace
