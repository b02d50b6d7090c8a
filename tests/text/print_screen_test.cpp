// Printing on the real screen pages: the start-up text screen (its growth to 50 rows and the
// cursor shape shared by its pages) and a mode-12 page as set_screen_mode makes it.
#include <gtest/gtest.h>

#include <string>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/core/strings.h"
#include "runtime/graphics/font.h"
#include "runtime/graphics/glyph_rows.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/palette.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/text/clear_screen.h"
#include "runtime/text/cursor.h"
#include "runtime/text/print.h"
#include "runtime/text/print_statement.h"
#include "support/runtime_reset.h"

namespace {

// Checks printing on pages that the runtime's own screen setup makes, rather than on memory owned
// by a test. SetUp readies strings, the image table, fonts and palettes before it asks for mode 0,
// and the tests then work through dest_image, moving with locate_cursor, printing with print_item
// and reading cells, pixels and record fields back. Settings meant for the whole screen are
// checked through for_each_page. Errors arrive in the global pending_error, which TearDown clears
// so that none reaches the next test.
class PrintScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_runtime_flags();
    rt::init_strings();
    rt::init_image_table();
    rt::init_fonts();
    rt::init_palettes();
    rt::set_screen_mode(0, 0, 0, 0, 0, rt::screen_mode_given);
    // Set after set_screen_mode, because a mode change can end this allowance, as the mode 12 test
    // below shows.
    rt::auto_extend_rows = true;  // as start-up leaves it
    ASSERT_EQ(rt::pending_error.load(), 0);
  }
  void TearDown() override { rt::pending_error.store(0); }

  // Joins the two bytes of a cell, code low and attribute high, so 'H' (0x48) in attribute 0x1E
  // reads as 0x1E48. Column and row count from 1 and are not range-checked.
  static std::uint16_t cell(const rt::image_record& page, int column, int row) {
    const std::uint8_t* c = page.pixels + ((row - 1) * page.width + (column - 1)) * 2;
    return static_cast<std::uint16_t>(c[0] | c[1] << 8);
  }
};

TEST_F(PrintScreenTest, ARowBeyondTheStartUpScreenGrowsItTo50RowsKeepingContentsAndColors) {
  rt::dest_image->fg_color = 14;
  rt::dest_image->bg_color = 1;
  rt::locate_cursor(25, 3, 0, 0, 0, rt::locate_row_given | rt::locate_column_given);
  rt::print_item("Hi");
  rt::locate_cursor(40, 5, 0, 0, 0, rt::locate_row_given | rt::locate_column_given);
  ASSERT_EQ(rt::pending_error.load(), 0);

  const rt::image_record& page = *rt::dest_image;
  EXPECT_EQ(page.height, 50);
  EXPECT_EQ(page.width, 80);
  EXPECT_EQ(page.font, 8);
  EXPECT_EQ(page.top_row, 1);
  EXPECT_EQ(page.bottom_row, 49);
  EXPECT_EQ(page.cursor_row, 40);
  EXPECT_EQ(page.cursor_col, 5);
  EXPECT_EQ(page.fg_color, 14);
  EXPECT_EQ(page.bg_color, 1u);
  EXPECT_EQ(cell(page, 3, 25), 0x1E00 | 'H');
  EXPECT_EQ(cell(page, 4, 25), 0x1E00 | 'i');
  // The added rows hold spaces in attribute 7 (0x0720), not in the current colours 14 on 1, which
  // would give 0x1E20.
  for (int row = 26; row <= 50; ++row)
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(cell(page, column, row), 0x0720) << column << ", " << row;
  int pages = 0;
  rt::for_each_page([&](rt::image_record& p) {
    ++pages;
    EXPECT_EQ(p.height, 50);
  });
  EXPECT_EQ(pages, 8);

  rt::print_item("x");
  EXPECT_EQ(cell(page, 5, 40), 0x1E00 | 'x');
  // Row 50 lies below the view, which ends at 49, yet the cursor may be placed there. Row 51 gives
  // error 5, so growth stops at 50 rows.
  rt::locate_cursor(50, 1, 0, 0, 0, rt::locate_row_given);
  EXPECT_EQ(rt::pending_error.load(), 0);
  rt::locate_cursor(51, 1, 0, 0, 0, rt::locate_row_given);
  EXPECT_EQ(rt::pending_error.load(), 5);
}

TEST_F(PrintScreenTest, WithoutTheStartUpAllowanceARowBeyondTheScreenIsAnError) {
  rt::auto_extend_rows = false;
  rt::locate_cursor(26, 1, 0, 0, 0, rt::locate_row_given);
  EXPECT_EQ(rt::pending_error.load(), 5);
  EXPECT_EQ(rt::dest_image->height, 25);
  rt::pending_error.store(0);
  // A bad column is rejected before any growth happens.
  rt::auto_extend_rows = true;
  rt::locate_cursor(30, 81, 0, 0, 0, rt::locate_row_given | rt::locate_column_given);
  EXPECT_EQ(rt::pending_error.load(), 5);
  EXPECT_EQ(rt::dest_image->height, 25);
}

TEST_F(PrintScreenTest, TheCursorShapeGoesToEveryPageOfTheScreen) {
  // Row and column are passed as 0 but not flagged as given, so only the shape is set.
  rt::locate_cursor(0, 0, 1, 2, 7, rt::locate_visible_given | rt::locate_start_given | rt::locate_end_given);
  ASSERT_EQ(rt::pending_error.load(), 0);
  int pages = 0;
  rt::for_each_page([&](rt::image_record& p) {
    ++pages;
    EXPECT_EQ(p.cursor_visible, 1);
    EXPECT_EQ(p.cursor_start, 2);
    EXPECT_EQ(p.cursor_end, 7);
  });
  EXPECT_EQ(pages, 8);
}

TEST_F(PrintScreenTest, AModeTwelvePagePrintsWhiteOnBlackAndClearsInItsBackground) {
  rt::set_screen_mode(12, 0, 0, 0, 0, rt::screen_mode_given);
  ASSERT_EQ(rt::pending_error.load(), 0);
  rt::image_record& page = *rt::dest_image;
  ASSERT_EQ(page.bottom_row, 29);
  rt::locate_cursor(30, 80, 0, 0, 0, rt::locate_row_given | rt::locate_column_given);
  rt::print_item("A");
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool ink = (rt::glyph_rows_8x16['A' * 16 + y] & (0x80 >> x)) != 0;
      // Cell (80, 30) starts at x = 79 * 8 = 632 and y = 29 * 16 = 464. Bit 0x80 of a glyph row is
      // its leftmost pixel.
      ASSERT_EQ(page.pixels[(464 + y) * 640 + 632 + x], ink ? 15 : 0) << x << ", " << y;
    }
  EXPECT_EQ(page.line_end_hold, 1);
  // The start-up allowance ended with the mode change.
  rt::locate_cursor(31, 1, 0, 0, 0, rt::locate_row_given);
  EXPECT_EQ(rt::pending_error.load(), 5);
  rt::pending_error.store(0);

  page.bg_color = 9;
  rt::clear_screen(0, 0, 0);
  for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(page.pixels[i], 9) << i;
  EXPECT_EQ(page.cursor_row, 1);
  EXPECT_EQ(page.cursor_col, 1);
}

}  // namespace
