// Printing at the text cursor: wrapping, scrolling, control characters, print modes, the cursor
// operations and clearing, checked pixel by pixel on graphics pages and cell by cell on text pages.
#include "runtime/text/print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/base/errors.h"
#include "runtime/core/strings.h"
#include "runtime/text/clear_screen.h"
#include "runtime/text/cursor.h"
#include "text/print_fixture.h"

namespace {

using print_test::print;
using print_test::test_page;

// Each test builds a test_page, which is dest_image for as long as it lives, writes the cursor,
// view, colours or mode straight into its record, calls the runtime and reads the result back. The
// runtime calls that draw or move take no page argument, so the page has to exist before them. A
// 640 by 480 page has 80 columns and 30 rows of 8 by 16 cells, with a view that starts out as rows
// 1 to 29. Two pieces of state link successive calls: line_end_hold, set when a line is filled
// exactly, and pending_error, which stops later calls until it is cleared.
constexpr int row_and_column = rt::locate_row_given | rt::locate_column_given;

class PrintTest : public ::testing::Test {
 protected:
  // Strings must be ready before print makes a descriptor. Fonts, flags and the control character
  // setting are handled by the test_page constructor, so they start afresh with each page.
  void SetUp() override { rt::init_strings(); }
};

// ---- Wrapping at the right edge ----

TEST_F(PrintTest, EightyCharactersHoldTheLineEndAndTheNextCharacterStartsTheNextRow) {
  test_page page(640, 480);
  std::string line(79, 'A');
  // A different last character shows that column 80 itself was drawn, and that the next print does
  // not overwrite it.
  line += 'B';
  print(line);
  EXPECT_EQ(page.record().cursor_col, 80);
  EXPECT_EQ(page.record().cursor_row, 1);
  // The cursor stays on column 80 with the hold set instead of moving to column 81 or to the next
  // row. The new line is left to whatever is printed next.
  EXPECT_EQ(page.record().line_end_hold, 1);
  EXPECT_TRUE(page.cell_shows(1, 1, 'A', 15, 0));
  EXPECT_TRUE(page.cell_shows(80, 1, 'B', 15, 0));
  // Pixel rows 16 to 479 are text rows 2 to 30, so nothing has wrapped yet.
  EXPECT_TRUE(page.rows_are(16, 479, 0));

  print("C");
  EXPECT_TRUE(page.cell_shows(1, 2, 'C', 15, 0));
  EXPECT_TRUE(page.cell_shows(80, 1, 'B', 15, 0));
  EXPECT_EQ(page.record().cursor_col, 2);
  EXPECT_EQ(page.record().cursor_row, 2);
  EXPECT_EQ(page.record().line_end_hold, 0);
}

TEST_F(PrintTest, EndingTheLineAfterEightyCharactersGivesExactlyOneNewLine) {
  test_page page(640, 480);
  // The requested line end counts as something following the 80th character, so the line wraps at
  // once. That wrap then serves as the line end, and no second new line is added.
  print(std::string(80, 'A'), 1);
  EXPECT_EQ(page.record().cursor_row, 2);
  EXPECT_EQ(page.record().cursor_col, 1);
  EXPECT_EQ(page.record().line_end_hold, 0);
  print("C");
  EXPECT_TRUE(page.cell_shows(1, 2, 'C', 15, 0));

  // A held line end followed by an empty string ending the line is one new line too; an empty
  // string without the line end leaves the hold alone.
  page.record().cursor_row = 5;
  page.record().cursor_col = 1;
  print(std::string(80, 'D'));
  print("");
  EXPECT_EQ(page.record().line_end_hold, 1);
  EXPECT_EQ(page.record().cursor_col, 80);
  print("", 1);
  EXPECT_EQ(page.record().cursor_row, 6);
  EXPECT_EQ(page.record().cursor_col, 1);
  EXPECT_EQ(page.record().line_end_hold, 0);
}

TEST_F(PrintTest, TheEightyFirstCharacterOfOneStringGoesToColumnOneOfTheNextRow) {
  test_page page(640, 480);
  // Within one string the printer knows that more follows, so it wraps straight after column 80
  // and the hold is never left set.
  print(std::string(80, 'A') + "Z");
  EXPECT_TRUE(page.cell_shows(1, 2, 'Z', 15, 0));
  EXPECT_EQ(page.record().cursor_row, 2);
  EXPECT_EQ(page.record().cursor_col, 2);
  EXPECT_EQ(page.record().line_end_hold, 0);
}

// ---- Scrolling ----

TEST_F(PrintTest, ANewLineOnRow29ScrollsRows2To29UpAndNeverTouchesRow30) {
  test_page page(640, 480);
  page.record().bg_color = 1;
  std::vector<std::uint8_t> before(page.memory().size());
  // The pattern gives values 2 to 14, never the background 1. Pixels 16 rows apart differ by 16 *
  // 640 * 7 + 16 = 71696, which is 1 modulo 13, so a page that failed to scroll would mismatch at
  // every moved pixel.
  for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 13 + 2);
  std::memcpy(page.record().pixels, before.data(), before.size());
  page.record().cursor_row = 29;
  page.record().cursor_col = 17;

  rt::new_line();

  EXPECT_EQ(page.record().cursor_row, 29);
  EXPECT_EQ(page.record().cursor_col, 1);
  // The view's 29 rows end at pixel row 463. After a scroll of one 16-pixel row, pixel rows 0 to
  // 447 must hold what was 16 rows further down.
  for (int y = 0; y < 448; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(page.at(x, y), before[(y + 16) * 640 + x]) << "pixel " << x << ", " << y;
  // The freed row 29 starts at 28 * 16 = 448 and is filled with the background colour.
  EXPECT_TRUE(page.rows_are(448, 463, 1));
  // Row 30 lies outside the view, so it is neither moved nor cleared.
  for (int y = 464; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(page.at(x, y), before[y * 640 + x]) << "pixel " << x << ", " << y;
}

TEST_F(PrintTest, RowThirtyCanBeLocatedAndItsNewLineLandsOnRow29) {
  test_page page(640, 480);
  rt::locate_cursor(30, 1, 0, 0, 0, row_and_column);
  EXPECT_EQ(rt::pending_error.load(), 0);
  EXPECT_EQ(page.record().cursor_row, 30);
  // A new line from below the view goes back to its last row, 29, at column 1. The X has to stay
  // on row 30, which it would not if that row took part in a scroll.
  print("X", 1);
  EXPECT_EQ(page.record().cursor_row, 29);
  EXPECT_EQ(page.record().cursor_col, 1);
  EXPECT_TRUE(page.cell_shows(1, 30, 'X', 15, 0));
  EXPECT_TRUE(page.rows_are(0, 463, 0));
}

// ---- Text pages ----

TEST_F(PrintTest, TextCellsTakeTheCodeAndAnAttributeWithBlinkBackgroundAndForeground) {
  struct attribute_case {
    std::int32_t fg;
    std::uint32_t bg;
    std::uint8_t attribute;
  };
  // The attribute is the blink bit (foreground 16 and up), three background bits and four
  // foreground bits. For 20 on 3 that is 0x80 + 0x30 + 4 = 0xB4; background 9 keeps only its low
  // three bits, so 15 on 9 gives 0x1F.
  const attribute_case cases[] = {{7, 0, 0x07}, {20, 3, 0xB4}, {31, 7, 0xFF}, {15, 9, 0x1F}, {16, 0, 0x80}};
  for (const attribute_case& c : cases) {
    test_page page(80, 25, test_page::text);
    page.record().fg_color = c.fg;
    page.record().bg_color = c.bg;
    print("Hi");
    EXPECT_EQ(page.code(1, 1), 'H');
    EXPECT_EQ(page.code(2, 1), 'i');
    EXPECT_EQ(page.attribute(1, 1), c.attribute) << "fg " << c.fg << " bg " << c.bg;
    // Column 3 was not printed on and keeps the attribute that the page started with.
    EXPECT_EQ(page.attribute(3, 1), 7);
    EXPECT_EQ(page.record().cursor_col, 3);
  }
}

TEST_F(PrintTest, TextPagesWrapAndScrollWithSpacesInTheCurrentAttribute) {
  test_page page(80, 25, test_page::text);
  for (int row = 1; row <= 25; ++row) {
    rt::locate_cursor(row, 1, 0, 0, 0, row_and_column);
    // Marks each row with its own letter, 'B' on row 1 to 'Z' on row 25, so that a moved row can
    // be recognised.
    print(std::string(1, static_cast<char>('A' + row)));
  }
  rt::locate_cursor(24, 1, 0, 0, 0, row_and_column);
  print(std::string(80, 'x'));
  EXPECT_EQ(page.record().line_end_hold, 1);
  EXPECT_EQ(page.record().cursor_col, 80);
  // The colours change while the line end is held. The scroll happens only when "y" is printed, so
  // the new row is filled with the new attribute, 2 * 16 + 14 = 0x2E.
  page.record().fg_color = 14;
  page.record().bg_color = 2;
  print("y");
  // Row 24 (all x) moved up to 23; the new row 24 holds "y" then spaces in attribute 0x2E.
  EXPECT_EQ(page.record().cursor_row, 24);
  // The letter of row 2, 'C', is now on row 1.
  EXPECT_EQ(page.row_text(1), std::string(1, 'C') + std::string(79, ' '));
  EXPECT_EQ(page.row_text(23), std::string(80, 'x'));
  EXPECT_EQ(page.code(1, 24), 'y');
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(page.attribute(c, 24), 0x2E) << c;
  EXPECT_EQ(page.code(1, 25), 'A' + 25);
}

// ---- Control characters ----

TEST_F(PrintTest, ATabFromColumnOnePrintsEightSpacesAndFromColumnEightOne) {
  test_page page(640, 32);
  // A fill of 9 separates cells that were printed as spaces, which get paper 0, from cells that
  // were never touched.
  page.fill(9);
  print("\t");
  EXPECT_EQ(page.record().cursor_col, 9);
  for (int c = 1; c <= 8; ++c) EXPECT_TRUE(page.cell_shows(c, 1, ' ', 15, 0));
  // With 9 asked for both ink and paper, this checks that the whole cell is still untouched.
  EXPECT_TRUE(page.cell_shows(9, 1, ' ', 9, 9));

  // A tab prints at least one space and stops after a column that is a multiple of 8. From column
  // 8 that is one space, from column 1 it is eight.
  page.record().cursor_col = 8;
  page.record().cursor_row = 2;
  print("\t");
  EXPECT_EQ(page.record().cursor_col, 9);
  EXPECT_TRUE(page.cell_shows(7, 2, ' ', 9, 9));
  EXPECT_TRUE(page.cell_shows(8, 2, ' ', 15, 0));
  EXPECT_TRUE(page.cell_shows(9, 2, ' ', 9, 9));
}

TEST_F(PrintTest, ATabThatFillsTheLineWrapsLikeAnyCharacter) {
  test_page page(80, 25, test_page::text);
  page.record().cursor_col = 75;
  // From column 75 the tab prints six spaces, up to column 80, which is a multiple of 8 and also
  // the last column. The x then goes to column 1 of row 2.
  print("\tx");
  EXPECT_EQ(page.code(1, 2), 'x');
  EXPECT_EQ(page.record().cursor_col, 2);
  // Ending the line right after such a tab gives one new line, not two.
  page.record().cursor_col = 75;
  page.record().cursor_row = 5;
  print("\t", 1);
  EXPECT_EQ(page.record().cursor_row, 6);
  EXPECT_EQ(page.record().cursor_col, 1);
}

TEST_F(PrintTest, ATabOnAnImageNarrowerThanOneTabStopFillsTheRestOfTheLine) {
  // No column of these images is a multiple of 8, so a tab cannot end at one.
  struct narrow_case {
    int width, height;
    test_page::kind kind;
    int start_col;
  };
  // The graphics pages of 40 and 56 pixels have 5 and 7 columns in the 8-pixel-wide font. Start
  // columns at the beginning, inside and at the end of a line are covered.
  const narrow_case cases[] = {
      {5, 4, test_page::text, 1},       {5, 4, test_page::text, 4},       {7, 4, test_page::text, 7},
      {40, 64, test_page::graphics, 1}, {56, 64, test_page::graphics, 3},
  };
  for (const narrow_case& c : cases) {
    test_page page(c.width, c.height, c.kind);
    page.record().cursor_col = static_cast<std::int16_t>(c.start_col);
    page.record().cursor_row = 1;
    print("\tx");  // went round for ever before
    if (c.kind == test_page::text) {
      EXPECT_EQ(page.code(1, 2), 'x') << c.width << " " << c.start_col;
      // Compares the row from the start column to the edge; from column 4 of 5 that is 5 - 4 + 1 =
      // 2 spaces.
      EXPECT_EQ(page.row_text(1).substr(static_cast<std::size_t>(c.start_col - 1)),
                std::string(static_cast<std::size_t>(c.width - c.start_col + 1), ' '));
    } else {
      EXPECT_TRUE(page.cell_shows(1, 2, 'x', 15, 0)) << c.width << " " << c.start_col;
    }
    EXPECT_EQ(page.record().cursor_row, 2) << c.width;
    EXPECT_EQ(page.record().cursor_col, 2) << c.width;
  }
}

TEST_F(PrintTest, CursorControlsMoveWithinTheViewAndDrawNothing) {
  // Codes 28 to 31 move right, left, up and down. Right and left carry over to the neighbouring
  // row at a line's end, so (80, 3) goes to (1, 4), but they stop at the view's last and first
  // cell. Row 25 is below the view: up, down and a left move from column 1 do nothing there.
  struct move_case {
    char code;
    int col, row;
    int want_col, want_row;
  };
  // An 80 by 25 text page with the view on rows 1 to 24.
  const move_case cases[] = {
      {28, 5, 3, 6, 3}, {28, 80, 3, 1, 4},  {28, 80, 24, 80, 24}, {28, 10, 24, 11, 24}, {28, 80, 25, 80, 25},
      {29, 5, 3, 4, 3}, {29, 1, 3, 80, 2},  {29, 1, 1, 1, 1},     {29, 1, 25, 1, 25},   {30, 5, 3, 5, 2},
      {30, 5, 1, 5, 1}, {30, 5, 25, 5, 25}, {31, 5, 3, 5, 4},     {31, 5, 24, 5, 24},   {31, 5, 25, 5, 25},
      {10, 5, 3, 1, 4}, {13, 5, 3, 1, 4},
  };
  for (const move_case& c : cases) {
    test_page page(80, 25, test_page::text);
    page.record().cursor_col = static_cast<std::int16_t>(c.col);
    page.record().cursor_row = static_cast<std::int16_t>(c.row);
    print(std::string(1, c.code));
    EXPECT_EQ(page.record().cursor_col, c.want_col) << "code " << int(c.code) << " at " << c.col << ", " << c.row;
    EXPECT_EQ(page.record().cursor_row, c.want_row) << "code " << int(c.code) << " at " << c.col << ", " << c.row;
    for (int r = 1; r <= 25; ++r) ASSERT_EQ(page.row_text(r), std::string(80, ' '));
  }
}

TEST_F(PrintTest, HomeClearAndBellControls) {
  test_page page(80, 25, test_page::text);
  // With the view starting at row 3, code 11 has to go to row 3 and not to the top of the page.
  page.record().top_row = 3;
  page.record().cursor_col = 7;
  page.record().cursor_row = 9;
  print("\x0b");
  EXPECT_EQ(page.record().cursor_col, 1);
  EXPECT_EQ(page.record().cursor_row, 3);

  print("ab");
  // Changed between the two prints, so the clear done by code 12 uses background 4 with foreground
  // 7, giving attribute 0x47 where "ab" stood.
  page.record().bg_color = 4;
  print("cd\x0c");
  EXPECT_EQ(page.code(1, 3), ' ');
  EXPECT_EQ(page.attribute(1, 3), 0x47);
  EXPECT_EQ(page.record().cursor_row, 3);
  EXPECT_EQ(page.record().cursor_col, 1);

  // Measured with steady_clock because it cannot be set back during the wait. Code 7 holds the
  // program for a time and then leaves both cells and cursor as they were.
  const auto start = std::chrono::steady_clock::now();
  print("\x07");
  const auto paused = std::chrono::steady_clock::now() - start;
  EXPECT_GE(paused, std::chrono::milliseconds(245));
  EXPECT_EQ(page.record().cursor_col, 1);
  EXPECT_EQ(page.code(1, 3), ' ');
}

TEST_F(PrintTest, WithControlCharactersOffTheyAreDrawnAsGlyphs) {
  test_page page(80, 25, test_page::text);
  // Value 2 makes control codes print as ordinary characters, while 0 further down turns their
  // effect on again. The page's destructor puts back 1, so later tests are not affected.
  rt::set_control_characters(2);
  print("\x0d\x09\x1c");
  EXPECT_EQ(page.code(1, 1), 13);
  EXPECT_EQ(page.code(2, 1), 9);
  EXPECT_EQ(page.code(3, 1), 28);
  EXPECT_EQ(page.record().cursor_col, 4);
  rt::set_control_characters(0);
  print("\x0d");
  EXPECT_EQ(page.record().cursor_row, 2);
}

// ---- Drawing a character ----

TEST_F(PrintTest, EachPrintModeWritesOnlyItsPixelsInEachFont) {
  for (int font : {8, 14, 16}) {
    for (int mode : {1, 2, 3}) {
      // A page of 16 by 16 leaves room beside the 8-pixel-wide cell, and below it for the fonts of
      // 8 and 14 rows, where stray drawing would show.
      test_page page(16, 16, test_page::graphics, font);
      page.fill(9);
      page.record().fg_color = 28;  // kept as 12 by the 4-bit colour mask
      page.record().bg_color = 3;
      page.record().print_mode = static_cast<std::uint8_t>(mode);
      rt::draw_character('A');
      // Bit 1 of the mode draws ink and bit 2 draws paper. A pixel class that the mode leaves out
      // is passed as -1 and must still hold the fill value 9.
      EXPECT_TRUE(page.cell_shows(1, 1, 'A', (mode & 1) != 0 ? 12 : -1, (mode & 2) != 0 ? 3 : -1, 9))
          << "font " << font << " mode " << mode;
      // draw_character only draws; the cursor does not advance as it does with print.
      EXPECT_EQ(page.record().cursor_col, 1);
      for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x) ASSERT_EQ(page.at(x, y), 9);
      if (font != 16) {
        for (int y = rt::font_height(font); y < 16; ++y) ASSERT_EQ(page.at(0, y), 9);
      }
    }
  }
}

TEST_F(PrintTest, ADoubleWidthFontDrawsEveryGlyphPixelTwice) {
  for (int mode : {1, 3}) {
    // Font 17 has cells 16 pixels wide, so this page has two columns and "AB" fills the line
    // exactly.
    test_page page(32, 16, test_page::graphics, 17);
    page.fill(9);
    page.record().print_mode = static_cast<std::uint8_t>(mode);
    print("AB");
    EXPECT_EQ(page.record().cursor_col, 2);
    EXPECT_EQ(page.record().line_end_hold, 1);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) {
        const std::uint8_t code = x < 16 ? 'A' : 'B';
        // Two neighbouring pixels share one glyph pixel, so x % 16 is halved: pixels 6 and 7 both
        // show glyph pixel 3. Where there is no ink, mode 3 paints 0 and mode 1 leaves the 9.
        const int expected = test_page::ink(16, code, y, (x % 16) / 2) ? 15 : mode == 3 ? 0 : 9;
        ASSERT_EQ(page.at(x, y), expected) << "mode " << mode << " at " << x << ", " << y;
      }
  }
}

TEST_F(PrintTest, AnImageSmallerThanACellIsDrawnOnlyInsideItself) {
  test_page page(4, 4, test_page::graphics, 8);
  print("A");
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(page.at(x, y), test_page::ink(8, 'A', y, x) ? 15 : 0) << x << ", " << y;
  // Even a page narrower than one cell counts as one column, so a single character fills its line.
  EXPECT_EQ(page.record().line_end_hold, 1);
  page.fill(6);
  print("AB", 1);  // wraps and scrolls twice inside a page of no whole row
  // The final line end scrolls the only row away, which leaves background 0 in place of both the
  // fill and the letters.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(page.at(x, y), 0);
}

TEST_F(PrintTest, ThirtyTwoBitImagesTakeWholeColorsAndScrollWholeWords) {
  // 16 by 48 pixels: 2 columns by 3 rows of the 16-pixel font, the view rows 1 to 2.
  test_page page(16, 48);
  // The record only points at this buffer, so it must not be resized while the page is in use.
  // From here on the page's own memory is not the one drawn to.
  std::vector<std::uint32_t> words(16 * 48, 0x11223344u);
  rt::image_record& r = page.record();
  r.bytes_per_pixel = 4;
  r.color_bits = 32;
  r.color_mask = 0xFFFFFFFFu;
  r.pixels = reinterpret_cast<std::uint8_t*>(words.data());
  r.fg_color = static_cast<std::int32_t>(0xFFFFFFFFu);
  r.bg_color = 0xFF000000u;
  // Leaves row 3 below the view, where the scroll must not reach it.
  r.bottom_row = 2;
  rt::locate_cursor(2, 1, 0, 0, 0, row_and_column);
  print("A", 1);  // row 2 moves up to row 1; row 2 is cleared; row 3 stays
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 16; ++x) {
      // The right half of row 1 also came up from row 2, where only column 1 was printed, so it
      // still shows the starting word 0x11223344.
      const std::uint32_t want = y < 16 && x < 8 ? (test_page::ink(16, 'A', y, x) ? 0xFFFFFFFFu : 0xFF000000u)
                                 : y < 16        ? 0x11223344u
                                 : y < 32        ? 0xFF000000u
                                                 : 0x11223344u;
      ASSERT_EQ(words[y * 16 + x], want) << x << ", " << y;
    }
  EXPECT_EQ(r.cursor_row, 2);
}

// ---- Fitting and print zones ----

// A long string leaves the page exactly as the same bytes printed in short pieces do (pieces too
// short for any of their lines to scroll out of the view unseen, so every character of them is
// drawn): on graphics and text pages, with a view of a few rows or of one, with paper left
// transparent over a pattern, a width that is no whole number of cells, and control characters
// on (new lines, tabs and cursor moves among the characters) or off.
TEST_F(PrintTest, ALongStringEndsAsTheSamePrintedInShortPieces) {
  struct long_case {
    const char* what;
    int width, height;
    test_page::kind kind;
    int font;
    int top_row, bottom_row;  // the view; 0 keeps the page's
    int print_mode;
    bool controls;
    int new_line;
  };
  const long_case cases[] = {
      {"mode 12 page", 640, 480, test_page::graphics, 16, 0, 0, 3, false, 1},
      {"view of rows 5 to 12, controls on", 640, 480, test_page::graphics, 16, 5, 12, 3, true, 0},
      {"transparent paper", 640, 480, test_page::graphics, 16, 0, 0, 1, true, 1},
      {"645 pixels wide, 8x8 font", 645, 100, test_page::graphics, 8, 0, 0, 3, false, 0},
      {"text page", 80, 25, test_page::text, 16, 0, 0, 3, true, 1},
      {"text page, a view of one row", 80, 25, test_page::text, 16, 3, 3, 3, false, 0},
  };
  // A fixed start value gives the same bytes on each run. The upper bits of the state are used
  // because the low bits of such a generator repeat after short periods.
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  for (const long_case& c : cases) {
    std::string bytes;
    for (int i = 0; i < 40000; ++i) {
      // About 3 bytes in 1000 are control codes, around 120 in the whole string. The bell is not
      // among them, since its pause would spoil the timing below.
      if (next() % 1000 < 3)
        bytes += "\r\t\x1c\x1d\x1e\x1f"[next() % 6];
      else
        bytes += static_cast<char>(32 + next() % 224);
    }
    // Prints all the bytes on a new page in pieces of the given size and returns its final state,
    // so two calls differ in nothing but the piece size.
    const auto printed = [&](std::size_t piece) {
      test_page page(c.width, c.height, c.kind, c.font);
      if (c.kind == test_page::graphics) {
        // A patterned start makes pixels left alone by transparent paper show up in the
        // comparison.
        for (std::size_t i = 0; i < page.memory().size(); ++i)
          page.record().pixels[i] = static_cast<std::uint8_t>(i % 7);
      }
      page.record().bg_color = 2;
      page.record().print_mode = static_cast<std::uint8_t>(c.print_mode);
      if (c.top_row != 0) {
        page.record().top_row = static_cast<std::int16_t>(c.top_row);
        page.record().bottom_row = static_cast<std::int16_t>(c.bottom_row);
      }
      page.record().cursor_row = page.record().top_row;
      rt::set_control_characters(c.controls ? 1 : 2);
      for (std::size_t from = 0; from < bytes.size(); from += piece) {
        // Only the last piece may end the line. Between pieces the held line end has to carry the
        // state, just as it would inside one string.
        const bool last = from + piece >= bytes.size();
        print(std::string_view(bytes).substr(from, piece), last ? c.new_line : 0);
      }
      std::vector<std::uint8_t> result = page.memory();
      // Cursor and hold are appended so that one comparison covers them as well. At most 80
      // columns and 30 rows are in play, so each fits in a byte.
      result.push_back(static_cast<std::uint8_t>(page.record().cursor_col));
      result.push_back(static_cast<std::uint8_t>(page.record().cursor_row));
      result.push_back(page.record().line_end_hold);
      return result;
    };
    const auto started = std::chrono::steady_clock::now();
    // Only the single long print is timed, not the run in pieces.
    const std::vector<std::uint8_t> at_once = printed(bytes.size());
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(at_once == printed(61)) << c.what;
    EXPECT_LT(took, std::chrono::seconds(2)) << c.what;
  }
}

// The view and the cursor are numbered in 16-bit fields: a text image of more rows or columns
// than they can count (with one past the last) has a grid of the first 32766, and the view, the cursor and the wrap
// stay on it instead of going round to negative rows.
TEST_F(PrintTest, ATextGridBeyondWhatTheCursorCanNumberEndsAtRowAndColumn32766) {
  {
    test_page page(2, 40000, test_page::text);
    // With the last argument 0 the two row numbers are ignored and the view becomes the whole
    // grid. Its end, 32766, leaves 32767, the largest 16-bit signed value, for one past the last.
    rt::set_text_view(0, 0, 0);
    ASSERT_EQ(rt::pending_error.load(), 0);
    EXPECT_EQ(page.record().top_row, 1);
    EXPECT_EQ(page.record().bottom_row, 32766);
    rt::locate_cursor(32766, 1, 0, 0, 0, rt::locate_row_given | rt::locate_column_given);
    ASSERT_EQ(rt::pending_error.load(), 0);
    // Both columns of the last grid row are filled, after which the cursor must stay on that row
    // instead of moving on to row 32767.
    print("xy", 0);
    EXPECT_EQ(page.code(1, 32766), 'x');
    EXPECT_EQ(page.code(2, 32766), 'y');
    EXPECT_EQ(page.record().cursor_row, 32766);
  }
  {
    test_page page(40000, 2, test_page::text);
    rt::set_text_view(0, 0, 0);
    rt::locate_cursor(1, 32766, 0, 0, 0, rt::locate_row_given | rt::locate_column_given);
    ASSERT_EQ(rt::pending_error.load(), 0);
    // The image has cells to the right of column 32766, but the grid does not, so y goes to the
    // start of row 2.
    print("xy", 0);
    EXPECT_EQ(page.code(32766, 1), 'x');
    EXPECT_EQ(page.code(1, 2), 'y') << "the line wraps after column 32766";
    EXPECT_EQ(page.record().cursor_row, 2);
    EXPECT_EQ(page.record().cursor_col, 2);
  }
}

TEST_F(PrintTest, FitOnLineMovesTenCharactersFromColumn75ButNotFromColumn71) {
  for (test_page::kind kind : {test_page::graphics, test_page::text}) {
    test_page page(kind == test_page::text ? 80 : 640, kind == test_page::text ? 25 : 480, kind);
    rt::string_desc* ten = rt::string_from_text("0123456789");
    // Ten characters from column 75 would end at 84, so they need a new line. From column 71 they
    // end exactly at 80 and stay.
    page.record().cursor_col = 75;
    rt::fit_on_line(ten);
    EXPECT_EQ(page.record().cursor_row, 2);
    EXPECT_EQ(page.record().cursor_col, 1);
    page.record().cursor_col = 71;
    rt::fit_on_line(ten);
    EXPECT_EQ(page.record().cursor_row, 2);
    EXPECT_EQ(page.record().cursor_col, 71);
    // Nothing at column 1 or with a held line end, however long the text.
    const std::string hundred(100, 'x');
    rt::string_desc* long_text = rt::string_from_text(hundred.c_str());
    page.record().cursor_col = 1;
    rt::fit_on_line(long_text);
    EXPECT_EQ(page.record().cursor_row, 2);
    page.record().cursor_col = 80;
    page.record().line_end_hold = 1;
    rt::fit_on_line(long_text);
    EXPECT_EQ(page.record().cursor_row, 2);
    EXPECT_EQ(page.record().cursor_col, 80);
    rt::string_free(ten);
    rt::string_free(long_text);
  }
}

TEST_F(PrintTest, PrintWidthCountsPixelsOrCells) {
  rt::string_desc* five = rt::string_from_text("abcde");
  {
    test_page page(640, 480);
    // Five characters of 8 pixels make 40 on a graphics page; a text page counts the cells
    // themselves.
    EXPECT_EQ(rt::print_width(five), 40);
  }
  {
    test_page page(80, 25, test_page::text);
    EXPECT_EQ(rt::print_width(five), 5);
  }
  rt::string_free(five);
}

TEST_F(PrintTest, NextPrintZoneStopsAtZoneStartsThatHoldFourteenColumns) {
  struct zone_case {
    int col;
    int want_col, want_row;
  };
  // Zones start at columns 1, 15, 29, 43 and 57. One at 71 would need columns up to 84, so from 60
  // the cursor goes on to column 80 instead. A cursor already on a zone start moves to the
  // following one.
  const zone_case cases[] = {{1, 15, 1}, {2, 15, 1}, {15, 29, 1}, {56, 57, 1}, {60, 80, 1}};
  for (const zone_case& c : cases) {
    test_page page(80, 25, test_page::text);
    page.record().cursor_col = static_cast<std::int16_t>(c.col);
    rt::next_print_zone();
    EXPECT_EQ(page.record().cursor_col, c.want_col) << "from " << c.col;
    EXPECT_EQ(page.record().cursor_row, c.want_row) << "from " << c.col;
    // Arriving at column 80 this way does not hold the line end; the hold comes only from filling
    // that column.
    EXPECT_EQ(page.record().line_end_hold, 0);
  }
  // From the last column the space fills it and the line end is held; a held line end itself
  // just becomes a new line.
  test_page page(80, 25, test_page::text);
  page.record().cursor_col = 80;
  rt::next_print_zone();
  EXPECT_EQ(page.record().line_end_hold, 1);
  EXPECT_EQ(page.record().cursor_col, 80);
  rt::next_print_zone();
  EXPECT_EQ(page.record().line_end_hold, 0);
  EXPECT_EQ(page.record().cursor_row, 2);
  EXPECT_EQ(page.record().cursor_col, 1);
}

// ---- The console ----

TEST_F(PrintTest, AConsoleImageSendsTheBytesUpToTheFirstZeroToStandardOutput) {
  test_page page(80, 25, test_page::text);
  page.record().is_console = 1;
  testing::internal::CaptureStdout();
  // The length is given explicitly because the text contains a zero byte. Output stops at that
  // byte, so "cd" is lost, but the line end is still sent.
  print(std::string_view("ab\0cd", 5), 1);
  print("xy");
  print("", 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ab\nxy\n");
  // Console output bypasses the page: no cell is written and the cursor stays at column 1.
  EXPECT_EQ(page.row_text(1), std::string(80, ' '));
  EXPECT_EQ(page.record().cursor_col, 1);
}

// ---- Cursor placement and the text view ----

TEST_F(PrintTest, LocateCursorChecksRowsColumnsAndShapeInModeTwelve) {
  struct locate_case {
    int row, col, visible, start, end, given;
    bool accepted;
  };
  const int shape = rt::locate_visible_given | rt::locate_start_given | rt::locate_end_given;
  // The view starts at row 3 here, so rows 1 and 2 are refused, while row 30 is allowed although
  // it lies below the view. Visible may be 0 or 1, and start and end 0 to 31. Values whose flag is
  // not given are ignored, as with the 9, 9 of the shape cases.
  const locate_case cases[] = {
      {30, 1, 0, 0, 0, row_and_column, true},
      {29, 80, 0, 0, 0, row_and_column, true},
      {3, 1, 0, 0, 0, row_and_column, true},
      {1, 1, 0, 0, 0, row_and_column, false},
      {31, 1, 0, 0, 0, row_and_column, false},
      {5, 81, 0, 0, 0, row_and_column, false},
      {5, 0, 0, 0, 0, row_and_column, false},
      {2, 9, 0, 0, 0, rt::locate_row_given, false},
      {9, 9, 1, 0, 31, shape, true},
      {9, 9, 2, 0, 0, shape, false},
      {9, 9, 0, 32, 0, shape, false},
      {9, 9, 0, 0, -1, shape, false},
      {9, 9, 0, 0, 0, row_and_column | rt::locate_visible_given, true},
  };
  for (const locate_case& c : cases) {
    test_page page(640, 480);
    page.record().top_row = 3;
    page.record().cursor_row = 4;
    page.record().cursor_col = 6;
    page.record().line_end_hold = 1;
    rt::locate_cursor(c.row, c.col, c.visible, c.start, c.end, c.given);
    const auto& r = page.record();
    if (!c.accepted) {
      EXPECT_EQ(rt::pending_error.load(), 5) << c.row << ", " << c.col;
      // A refused call changes nothing: position and hold keep the values set before it, even when
      // only one of the arguments was bad.
      EXPECT_EQ(r.cursor_row, 4);
      EXPECT_EQ(r.cursor_col, 6);
      EXPECT_EQ(r.line_end_hold, 1);
      rt::pending_error.store(0);
      continue;
    }
    EXPECT_EQ(rt::pending_error.load(), 0) << c.row << ", " << c.col;
    const bool moved = (c.given & row_and_column) != 0;
    EXPECT_EQ(r.cursor_row, (c.given & rt::locate_row_given) != 0 ? c.row : 4);
    EXPECT_EQ(r.cursor_col, (c.given & rt::locate_column_given) != 0 ? c.col : 6);
    // Moving the cursor drops the held line end. A call that gives only the shape turns the 1 into
    // 2 instead of clearing it.
    EXPECT_EQ(r.line_end_hold, moved ? 0 : 2);
    // In this table the end flag comes only together with the visible and start flags, so it
    // stands for all three.
    if ((c.given & rt::locate_end_given) != 0) {
      EXPECT_EQ(r.cursor_visible, c.visible);
      EXPECT_EQ(r.cursor_start, c.start);
      EXPECT_EQ(r.cursor_end, c.end);
    }
  }
}

TEST_F(PrintTest, SetTextViewChecksItsRowsAndHomesTheCursor) {
  test_page page(640, 480);
  page.record().line_end_hold = 1;
  rt::set_text_view(3, 10, 1);
  EXPECT_EQ(page.record().top_row, 3);
  EXPECT_EQ(page.record().bottom_row, 10);
  EXPECT_EQ(page.record().cursor_row, 3);
  EXPECT_EQ(page.record().cursor_col, 1);
  EXPECT_EQ(page.record().line_end_hold, 0);

  // Refused are a first row of 0, a first row below the last, and a last row beyond the page's 30.
  for (auto [top, bottom] : {std::pair{0, 5}, std::pair{6, 5}, std::pair{1, 31}}) {
    rt::set_text_view(top, bottom, 1);
    EXPECT_EQ(rt::pending_error.load(), 5) << top << ".." << bottom;
    EXPECT_EQ(page.record().top_row, 3);
    EXPECT_EQ(page.record().bottom_row, 10);
    // Has to be cleared before the next round, since set_text_view does nothing while an error is
    // pending.
    rt::pending_error.store(0);
  }
  // Without rows given the view takes in all 30 rows, one more than the 29 a new page starts with.
  rt::set_text_view(0, 0, 0);
  EXPECT_EQ(page.record().top_row, 1);
  EXPECT_EQ(page.record().bottom_row, 30);

  // A one-row view scrolls onto itself: a new line only clears that row.
  page.fill(5);
  page.record().bg_color = 2;
  rt::set_text_view(30, 30, 1);
  print("", 1);
  EXPECT_EQ(page.record().cursor_row, 30);
  EXPECT_TRUE(page.rows_are(0, 463, 5));
  EXPECT_TRUE(page.rows_are(464, 479, 2));
}

// ---- Clearing ----

TEST_F(PrintTest, ClearScreenWithoutArgumentsFillsTheWholeModeTwelvePageAndHomesTheCursor) {
  test_page page(640, 480);
  page.fill(7);
  page.record().bg_color = 1;
  page.record().cursor_row = 10;
  page.record().cursor_col = 20;
  page.record().line_end_hold = 1;
  // A graphics position away from the middle shows that the clear recentres it, at 640 / 2 = 320
  // and 480 / 2 = 240.
  page.record().last_x = 5;
  page.record().last_y = 6;
  rt::clear_screen(0, 0, 0);
  EXPECT_TRUE(page.rows_are(0, 479, 1));
  EXPECT_EQ(page.record().cursor_row, 1);
  EXPECT_EQ(page.record().cursor_col, 1);
  EXPECT_EQ(page.record().line_end_hold, 0);
  EXPECT_EQ(page.record().last_x, 320.0f);
  EXPECT_EQ(page.record().last_y, 240.0f);

  // A colour passed with its flag is used in place of the page's background, which is 1 here.
  rt::clear_screen(0, 4, rt::clear_color_given);
  EXPECT_TRUE(page.rows_are(0, 479, 4));
}

TEST_F(PrintTest, ClearScreenRejectsColorsAboveThePaletteAndUnknownModes) {
  test_page page(32, 64);
  page.fill(7);
  page.record().cursor_row = 3;
  // A page with 4 colour bits takes colours 0 to 15, so 16 is the first one refused. The modes are
  // 0 to 2, and 3 and -1 are tried on either side.
  for (auto [mode, color, given] : {std::tuple{0, 16u, rt::clear_color_given}, std::tuple{3, 0u, rt::clear_mode_given},
                                    std::tuple{-1, 0u, rt::clear_mode_given}}) {
    rt::clear_screen(mode, color, given);
    EXPECT_EQ(rt::pending_error.load(), 5) << mode << " " << color;
    // The check comes before any drawing, so a refused call leaves the pixels and the cursor
    // alone.
    EXPECT_TRUE(page.rows_are(0, 63, 7));
    EXPECT_EQ(page.record().cursor_row, 3);
    rt::pending_error.store(0);
  }
}

TEST_F(PrintTest, ClearScreenModesOnAGraphicsPageWithAViewport) {
  // A 32 by 64 page: 4 columns by 4 rows of 8 by 16 cells; the viewport is (8, 16)-(23, 47),
  // view-relative; the text view rows 2 to 3.
  struct clear_case {
    int mode, given;
    int x1, y1, x2, y2;  // the pixels that get the fill colour
    bool graphics_cursor_centred;
  };
  // Without a mode the viewport alone is cleared, while an explicit 0 clears the whole page. Mode
  // 1 clears the viewport and mode 2 the text view, whose rows 2 and 3 are pixel rows 16 to 47 at
  // full width.
  const clear_case cases[] = {
      {0, 0, 8, 16, 23, 47, true},
      {0, rt::clear_mode_given, 0, 0, 31, 63, true},
      {1, rt::clear_mode_given, 8, 16, 23, 47, true},
      {2, rt::clear_mode_given, 0, 16, 31, 47, false},
  };
  for (const clear_case& c : cases) {
    test_page page(32, 64);
    page.fill(7);
    auto& r = page.record();
    r.clip_x1 = 8, r.clip_y1 = 16, r.clip_x2 = 23, r.clip_y2 = 47;
    r.view_origin_x = 8, r.view_origin_y = 16;
    r.coord_mode = 1;
    r.top_row = 2, r.bottom_row = 3;
    r.bg_color = 2;
    r.last_x = 1, r.last_y = 1;
    rt::clear_screen(c.mode, 0, c.given);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool inside = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
        ASSERT_EQ(page.at(x, y), inside ? 2 : 7)
            << "mode " << c.mode << " given " << c.given << " at " << x << ", " << y;
      }
    // The text cursor goes to the top of the view in every case, including those that clear only
    // the viewport.
    EXPECT_EQ(r.cursor_row, 2);
    EXPECT_EQ(r.cursor_col, 1);
    // The viewport is 16 by 32 pixels, so its middle is (8, 16) counted from its own corner. Mode
    // 2 leaves the graphics position where it was.
    EXPECT_EQ(r.last_x, c.graphics_cursor_centred ? 8.0f : 1.0f);
    EXPECT_EQ(r.last_y, c.graphics_cursor_centred ? 16.0f : 1.0f);
  }
}

TEST_F(PrintTest, ClearScreenModesOnATextPage) {
  struct clear_case {
    int mode, given;
    std::vector<int> cleared_rows;
  };
  // Without a mode the view and also the page's last row, 25, are cleared. An explicit 0 clears
  // all rows, 1 none on a text page, and 2 the view alone.
  const clear_case cases[] = {
      {0, 0, {3, 4, 5, 25}},
      {0, rt::clear_mode_given, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}},
      {1, rt::clear_mode_given, {}},
      {2, rt::clear_mode_given, {3, 4, 5}},
  };
  for (const clear_case& c : cases) {
    test_page page(80, 25, test_page::text);
    // The marks are set before the view is narrowed, because locate_cursor refuses rows above the
    // view.
    for (int row = 1; row <= 25; ++row) {
      rt::locate_cursor(row, 1, 0, 0, 0, row_and_column);
      print("#");
    }
    page.record().top_row = 3;
    page.record().bottom_row = 5;
    page.record().fg_color = 14;
    rt::clear_screen(c.mode, 6, c.given | rt::clear_color_given);
    for (int row = 1; row <= 25; ++row) {
      const bool cleared = std::find(c.cleared_rows.begin(), c.cleared_rows.end(), row) != c.cleared_rows.end();
      EXPECT_EQ(page.code(1, row), cleared ? ' ' : '#') << "mode " << c.mode << " row " << row;
      // The code is read at column 1 and the attribute at column 80, so both ends of the row are
      // looked at. Colour 6 under foreground 14 gives 0x6E.
      EXPECT_EQ(page.attribute(80, row), cleared ? 0x6E : 0x07) << "mode " << c.mode << " row " << row;
    }
    EXPECT_EQ(page.record().cursor_row, 3);
    EXPECT_EQ(page.record().cursor_col, 1);
  }
}

// ---- A pending error ----

TEST_F(PrintTest, NothingActsWhileAnErrorIsPending) {
  test_page page(640, 480);
  page.record().cursor_row = 4;
  page.record().cursor_col = 7;
  // From here each call has to return without effect. The arguments would be valid on this page,
  // so the pending error is what stops them.
  rt::record_error(5);
  print("abc", 1);
  rt::new_line();
  rt::clear_screen(0, 3, rt::clear_color_given);
  rt::locate_cursor(1, 1, 0, 0, 0, row_and_column);
  rt::set_text_view(1, 2, 1);
  rt::draw_character('A');
  rt::next_print_zone();
  EXPECT_TRUE(page.rows_are(0, 479, 0));
  EXPECT_EQ(page.record().cursor_row, 4);
  EXPECT_EQ(page.record().cursor_col, 7);
  EXPECT_EQ(page.record().top_row, 1);
  // The blocked calls must not clear or replace the error either; the page's destructor does the
  // clearing.
  EXPECT_EQ(rt::pending_error.load(), 5);
}

}  // namespace
