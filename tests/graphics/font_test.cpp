#include "runtime/graphics/font.h"
#include "runtime/graphics/screen_handover.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fresh_screen.h"

namespace {

using screen_test::fresh_screen;
using screen_test::take_error;

// One glyph of a built-in font as packed rows (most significant bit leftmost), read back from the
// one-byte-per-pixel working tables through the lookup.
std::vector<int> packed_rows(int font, int code) {
  const std::uint8_t* glyph = rt::glyph_pixels(font, static_cast<std::uint8_t>(code));
  std::vector<int> rows;
  for (int y = 0; y < rt::font_height(font); ++y) {
    int bits = 0;
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t pixel = glyph[y * rt::glyph_row_stride + x];
      EXPECT_TRUE(pixel == 0x00 || pixel == 0xFF) << "code " << code << " row " << y;
      if (pixel != 0) bits |= 0x80 >> x;
    }
    rows.push_back(bits);
  }
  return rows;
}

std::vector<int> repeat(std::vector<int> pattern, int times) {
  std::vector<int> rows;
  for (int i = 0; i < times; ++i) rows.insert(rows.end(), pattern.begin(), pattern.end());
  return rows;
}

TEST(BuiltInFonts, TellingGlyphsOfBothTables) {
  rt::init_fonts();
  struct telling {
    int code;
    std::vector<int> small;
    std::vector<int> tall;
  };
  const std::vector<telling> glyphs = {
      {0x00, repeat({0}, 8), repeat({0}, 16)},
      {0x01,
       {0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E},
       {0, 0, 0x7E, 0x81, 0xA5, 0x81, 0x81, 0xBD, 0x99, 0x81, 0x81, 0x7E, 0, 0, 0, 0}},
      {0x03,
       {0x6C, 0xFE, 0xFE, 0xFE, 0x7C, 0x38, 0x10, 0x00},
       {0, 0, 0, 0, 0x6C, 0xFE, 0xFE, 0xFE, 0xFE, 0x7C, 0x38, 0x10, 0, 0, 0, 0}},
      {0x30,
       {0x7C, 0xC6, 0xCE, 0xDE, 0xF6, 0xE6, 0x7C, 0x00},
       {0, 0, 0x38, 0x6C, 0xC6, 0xC6, 0xD6, 0xD6, 0xC6, 0xC6, 0x6C, 0x38, 0, 0, 0, 0}},
      {0x41,
       {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00},
       {0, 0, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0, 0, 0, 0}},
      {0x61,
       {0x00, 0x00, 0x78, 0x0C, 0x7C, 0xCC, 0x76, 0x00},
       {0, 0, 0, 0, 0, 0x78, 0x0C, 0x7C, 0xCC, 0xCC, 0xCC, 0x76, 0, 0, 0, 0}},
      {0xB0, repeat({0x22, 0x88}, 4), repeat({0x11, 0x44}, 8)},
      {0xB1, repeat({0x55, 0xAA}, 4), repeat({0x55, 0xAA}, 8)},
      {0xB2, {0xDB, 0x77, 0xDB, 0xEE, 0xDB, 0x77, 0xDB, 0xEE}, repeat({0xDD, 0x77}, 8)},
      {0xC4, {0, 0, 0, 0, 0xFF, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0xDB, repeat({0xFF}, 8), repeat({0xFF}, 16)},
      {0x20, repeat({0}, 8), repeat({0}, 16)},
      {0xFF, repeat({0}, 8), repeat({0}, 16)},
  };
  for (const telling& g : glyphs) {
    EXPECT_EQ(packed_rows(8, g.code), g.small) << "font 8, code " << g.code;
    EXPECT_EQ(packed_rows(16, g.code), g.tall) << "font 16, code " << g.code;
    // Font 14 is rows 1 to 14 of the tall glyph.
    EXPECT_EQ(packed_rows(14, g.code), std::vector<int>(g.tall.begin() + 1, g.tall.end() - 1)) << "code " << g.code;
    // The double-width fonts look up the same glyphs.
    EXPECT_EQ(rt::glyph_pixels(9, g.code), rt::glyph_pixels(8, g.code));
    EXPECT_EQ(rt::glyph_pixels(15, g.code), rt::glyph_pixels(14, g.code));
    EXPECT_EQ(rt::glyph_pixels(17, g.code), rt::glyph_pixels(16, g.code));
  }
}

TEST(BuiltInFonts, Font14LosesTheTallTablesFirstAndLastRows) {
  rt::init_fonts();
  // 0xDB reaches rows 0 and 15: at height 14 it is still a full cell of 14 rows; the lookup starts
  // one row into the tall glyph.
  EXPECT_EQ(rt::glyph_pixels(14, 0xDB), rt::tall_glyphs + 0xDB * 128 + 8);
  EXPECT_EQ(packed_rows(14, 0xDB), repeat({0xFF}, 14));
}

// The packed rows are the rows of the working tables, glyph for glyph, for every font and code,
// and a font that does not exist has neither.
TEST(BuiltInFonts, PackedRowsMatchTheWorkingTables) {
  rt::init_fonts();
  for (int font : {8, 9, 14, 15, 16, 17}) {
    for (int code = 0; code < 256; ++code) {
      const std::uint8_t* bits = rt::glyph_bits(font, static_cast<std::uint8_t>(code));
      ASSERT_NE(bits, nullptr);
      const std::vector<int> rows(bits, bits + rt::font_height(font));
      ASSERT_EQ(rows, packed_rows(font, code)) << "font " << font << ", code " << code;
    }
  }
  EXPECT_EQ(rt::glyph_bits(10, 65), nullptr);
  EXPECT_EQ(rt::glyph_pixels(10, 65), nullptr);
}

TEST(BuiltInFonts, MetricsAndFlags) {
  struct metrics {
    int font, width, height, flags;
  };
  const metrics table[] = {{8, 8, 8, 16},   {9, 16, 8, 16},   {14, 8, 14, 16}, {15, 16, 14, 16},
                           {16, 8, 16, 16}, {17, 16, 16, 16}, {10, 0, 0, 0},   {32, 0, 0, 0}};
  for (const metrics& m : table) {
    EXPECT_EQ(rt::font_width(m.font), m.width) << m.font;
    EXPECT_EQ(rt::font_height(m.font), m.height) << m.font;
    EXPECT_EQ(rt::font_flags(m.font), m.flags) << m.font;
  }
  EXPECT_EQ(rt::glyph_pixels(10, 'A'), nullptr);
}

TEST(SetFont, GraphicsImageGetsFontCursorAndTextView) {
  fresh_screen(12);
  rt::image_record& screen = *rt::dest_image;
  screen.cursor_col = 10;
  screen.cursor_row = 7;
  screen.top_row = 3;
  rt::set_font(8, 0, 0);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(screen.font, 8);
  EXPECT_EQ(screen.cursor_col, 1);
  EXPECT_EQ(screen.cursor_row, 1);
  EXPECT_EQ(screen.top_row, 1);
  EXPECT_EQ(screen.bottom_row, 59);  // 480 / 8 rows, minus 1
  EXPECT_EQ(rt::screen_changed.load(), 0);
}

TEST(SetFont, TextScreenFontChangesEveryPageAndKeepsCursors) {
  fresh_screen(0);
  rt::dest_image->cursor_col = 5;
  rt::set_font(8, 0, 0);
  EXPECT_EQ(take_error(), 0);
  for (int page = 0; page < 8; ++page) EXPECT_EQ(screen_test::page(page).font, 8) << page;
  EXPECT_EQ(rt::dest_image->cursor_col, 5);
}

TEST(SetFont, Errors) {
  fresh_screen(12);
  struct error_case {
    int font, handle, given, error;
  };
  const error_case cases[] = {
      {10, 0, 0, 258},    // no such font
      {33, 0, 0, 258},    // no loaded fonts
      {8, -1, 1, 258},    // slot 1 is never in use
      {8, -999, 1, 258},  // never handed out
      {8, 2, 1, 0},       // page 2 is made on first use
  };
  for (const error_case& c : cases) {
    rt::set_font(c.font, c.handle, c.given);
    EXPECT_EQ(take_error(), c.error) << c.font << " " << c.handle;
  }
  EXPECT_EQ(screen_test::page(2).font, 8);
  // While an error is pending nothing happens.
  rt::record_error(5);
  rt::set_font(14, 0, 0);
  EXPECT_EQ(rt::dest_image->font, 16);
  take_error();
}

}  // namespace
