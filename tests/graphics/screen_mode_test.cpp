#include "runtime/graphics/screen_mode.h"

#include <gtest/gtest.h>
#include "runtime/graphics/screen_handover.h"

#include <cstring>
#include <vector>

#include "runtime/graphics/coords.h"
#include "runtime/graphics/lines.h"
#include "support/fresh_screen.h"

namespace {

using screen_test::fresh_screen;
using screen_test::page;
using screen_test::take_error;

constexpr int mode_only = rt::screen_mode_given;

TEST(StartUpScreen, EightTextPagesInTextPageMemory) {
  fresh_screen(0);
  EXPECT_EQ(rt::page_count(), 8);
  for (int number = 0; number < 8; ++number) {
    const rt::image_record& text = page(number);
    EXPECT_EQ(text.is_text, 1);
    EXPECT_EQ(text.width, 80);
    EXPECT_EQ(text.height, 25);
    EXPECT_EQ(text.font, 16);
    EXPECT_EQ(text.pixels, rt::text_page_memory + number * 4096) << number;
    EXPECT_EQ(text.flags, rt::is_page | rt::owns_palette) << number;
    EXPECT_EQ(text.bottom_row, 24);
  }
  EXPECT_EQ(rt::text_page_memory[65534], 32);
  EXPECT_EQ(rt::text_page_memory[65535], 7);
  EXPECT_EQ(rt::display_image.load(), &page(0));
  EXPECT_EQ(rt::dest_image, &page(0));
  EXPECT_EQ(rt::source_image, &page(0));
  // Made afresh, as at start-up: the first screen sets auto_extend_rows.
  rt::init_image_table();
  rt::auto_extend_rows = false;
  rt::set_screen_mode(0, 0, 0, 0, 0, mode_only);
  EXPECT_TRUE(rt::auto_extend_rows);
  rt::set_screen_mode(0, 0, 0, 0, 0, mode_only);
  EXPECT_TRUE(rt::auto_extend_rows);
  rt::set_screen_mode(12, 0, 0, 0, 0, mode_only);
  EXPECT_FALSE(rt::auto_extend_rows);
  rt::set_screen_mode(0, 0, 0, 0, 0, mode_only);
  EXPECT_FALSE(rt::auto_extend_rows);  // only the first screen sets it
}

TEST(TextModes, SizeFontAndPagesFromSetWidth) {
  struct text_case {
    int columns, rows;
    int font;
    int pages_in_fixed_memory;
    int stride;  // bytes between pages in text_page_memory
  };
  const text_case cases[] = {
      {80, 25, 16, 8, 4096},  {40, 25, 17, 8, 2048},    {80, 43, 14, 8, 6880},
      {40, 43, 15, 8, 3440},  {80, 50, 8, 8, 8000},     {40, 50, 9, 8, 4000},
      {132, 60, 8, 4, 15840}, {250, 200, 8, 0, 100000}, {20, 10, 17, 8, 400},
  };
  for (const text_case& c : cases) {
    fresh_screen(0);
    rt::set_width(0, c.columns, c.rows, rt::width_columns_given | rt::width_rows_given);
    ASSERT_EQ(take_error(), 0) << c.columns << "x" << c.rows;
    for (int number = 0; number < 8; ++number) {
      const rt::image_record& text = page(number);
      EXPECT_EQ(text.width, c.columns);
      EXPECT_EQ(text.height, c.rows);
      EXPECT_EQ(text.font, c.font) << c.columns << "x" << c.rows;
      const bool fixed = number < c.pages_in_fixed_memory;
      EXPECT_EQ(text.pixels == rt::text_page_memory + number * c.stride, fixed) << c.columns << "x" << c.rows;
      EXPECT_EQ((text.flags & rt::owns_pixels) != 0, !fixed);
      EXPECT_EQ(text.pixels[2 * c.columns * c.rows - 1], 7);
    }
    EXPECT_EQ(rt::pending_columns, -1);
    EXPECT_EQ(rt::pending_font, -1);
  }
}

TEST(TextModes, SizeCarriedOverFromTheOldScreen) {
  // With nothing pending, a new text screen takes the text size of the old screen: here a program
  // image of mode 256 shown as the screen, whose cells are its pixels divided by its font's.
  struct carry_case {
    int width, height, font;  // the old screen
    int columns_after, rows_after, font_after;
  };
  const carry_case cases[] = {
      {640, 400, 8, 80, 50, 8},   {320, 400, 8, 40, 50, 9},   {640, 344, 8, 80, 43, 8},  {320, 344, 8, 40, 43, 9},
      {320, 400, 16, 40, 25, 17}, {640, 400, 16, 80, 25, 16}, {480, 160, 8, 80, 25, 16},  // 60 x 20 is no standard size
  };
  for (const carry_case& c : cases) {
    fresh_screen(12);
    const int image = rt::new_image(c.width, c.height, 256, rt::image_mode_given);
    rt::set_font(c.font, image, 1);
    rt::set_screen_mode(image, 0, 0, 0, 0, mode_only);
    rt::set_screen_mode(0, 0, 0, 0, 0, mode_only);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(page(0).width, c.columns_after) << c.width << "x" << c.height;
    EXPECT_EQ(page(0).height, c.rows_after) << c.width << "x" << c.height;
    EXPECT_EQ(page(0).font, c.font_after) << c.width << "x" << c.height;
  }
  // Mode 1 is 40 x 25 cells: back in text mode the screen is 40 x 25 in font 17.
  fresh_screen(1);
  rt::set_screen_mode(0, 0, 0, 0, 0, mode_only);
  EXPECT_EQ(page(0).width, 40);
  EXPECT_EQ(page(0).font, 17);
}

TEST(ScreenModes, GraphicsModesMakeOnePageOfTheirSize) {
  struct mode_case {
    int mode, width, height;
  };
  const mode_case cases[] = {{1, 320, 200},  {2, 640, 200},  {7, 320, 200},  {8, 640, 200}, {9, 640, 350},
                             {10, 640, 350}, {11, 640, 480}, {12, 640, 480}, {13, 320, 200}};
  for (const mode_case& c : cases) {
    fresh_screen(0);
    rt::set_screen_mode(c.mode, 0, 0, 0, 0, mode_only);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(rt::page_count(), 1);
    const rt::image_record& screen = page(0);
    EXPECT_EQ(screen.compat_mode, c.mode);
    EXPECT_EQ(screen.width, c.width);
    EXPECT_EQ(screen.height, c.height);
    EXPECT_EQ(screen.flags & rt::is_page, rt::is_page);
    EXPECT_EQ(screen.pixels == rt::mode13_memory, c.mode == 13);
    EXPECT_EQ(rt::display_image.load(), &screen);
    EXPECT_EQ(rt::screen_changed.load(), 0);
    EXPECT_FALSE(rt::auto_extend_rows);
  }
}

TEST(ScreenModes, SameModeAgainChangesNothing) {
  fresh_screen(12);
  rt::dest_image->pixels[0] = 5;
  rt::set_color(4, 0, 0, 1);
  rt::screen_changed.store(1);
  rt::set_screen_mode(12, 0, 0, 0, 0, mode_only);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(rt::dest_image->pixels[0], 5);
  EXPECT_EQ(rt::dest_image->fg_color, 4);
  EXPECT_EQ(rt::screen_changed.load(), 1);
}

TEST(ScreenModes, NineAndBackToTwelveIsAFreshScreen) {
  fresh_screen(12);
  rt::dest_image->pixels[0] = 5;
  rt::set_palette(2, 0, 3);
  rt::set_color(4, 0, 0, 1);
  rt::set_dest(1);
  rt::set_screen_mode(9, 0, 0, 0, 0, mode_only);
  EXPECT_EQ(page(0).font, 14);
  rt::set_screen_mode(12, 0, 0, 0, 0, mode_only);
  ASSERT_EQ(take_error(), 0);
  EXPECT_EQ(rt::page_count(), 1);
  EXPECT_EQ(rt::dest_image, &page(0));
  EXPECT_EQ(rt::dest_image->pixels[0], 0);
  EXPECT_EQ(rt::dest_image->palette[2], 0xFF00AA00u);
  EXPECT_EQ(rt::dest_image->fg_color, 15);
  EXPECT_EQ(rt::dest_image->font, 16);
  EXPECT_EQ(rt::dest_image->last_x, 320.0f);
}

TEST(ScreenModes, BadModesAndPagesLeaveTheScreen) {
  fresh_screen(12);
  rt::image_record* screen = rt::dest_image;
  struct bad {
    int mode, active, visual, given, error;
  };
  const bad cases[] = {{4, 0, 0, 1, 5},  {3, 0, 0, 1, 5},  {6, 0, 0, 1, 5},    {14, 0, 0, 1, 5},
                       {0, -1, 0, 4, 5}, {0, 0, -1, 8, 5}, {-1, 0, 0, 1, 258}, {-5000, 0, 0, 1, 258}};
  for (const bad& c : cases) {
    rt::auto_extend_rows = true;
    rt::set_screen_mode(c.mode, 0, c.active, c.visual, 0, c.given);
    EXPECT_EQ(take_error(), c.error) << c.mode;
    EXPECT_EQ(rt::dest_image, screen);
    EXPECT_EQ(rt::display_image.load(), screen);
    EXPECT_FALSE(rt::auto_extend_rows);  // cleared before the checks
  }
  // Mode 0 alone keeps auto_extend_rows.
  fresh_screen(0);
  rt::set_screen_mode(0, 0, 0, 0, 0, mode_only);
  EXPECT_TRUE(rt::auto_extend_rows);
}

TEST(ScreenModes, ActiveAndVisualPages) {
  fresh_screen(12);
  rt::image_record* first = rt::dest_image;
  rt::set_color(4, 0, 0, 1);
  first->last_x = 10.0f;
  first->clip_x2 = 100;

  // Only an active page: it is shown too.
  rt::set_screen_mode(0, 0, 1, 0, 0, rt::screen_active_given);
  ASSERT_EQ(take_error(), 0);
  rt::image_record* second = &page(1);
  EXPECT_EQ(rt::dest_image, second);
  EXPECT_EQ(rt::source_image, second);
  EXPECT_EQ(rt::display_image.load(), second);
  EXPECT_EQ(second->fg_color, 15);   // reset_colors
  EXPECT_EQ(second->last_x, 10.0f);  // the graphics state of the previous active page
  EXPECT_EQ(second->clip_x2, 100);
  EXPECT_EQ(rt::last_active_page, 1);

  // Active page 2 with visual page 0 in the same call: draw on 2 while 0 is shown.
  rt::set_screen_mode(0, 0, 2, 0, 0, rt::screen_active_given | rt::screen_visual_given);
  ASSERT_EQ(take_error(), 0);
  EXPECT_EQ(rt::dest_image, &page(2));
  EXPECT_EQ(rt::display_image.load(), first);

  // A visual page alone.
  rt::set_screen_mode(0, 0, 0, 1, 0, rt::screen_visual_given);
  EXPECT_EQ(rt::display_image.load(), second);
  EXPECT_EQ(rt::dest_image, &page(2));

  // Mode and pages in one call: a full change, then page 1 of the new mode.
  rt::set_screen_mode(9, 0, 1, 0, 0, rt::screen_mode_given | rt::screen_active_given | rt::screen_visual_given);
  ASSERT_EQ(take_error(), 0);
  EXPECT_EQ(page(0).compat_mode, 9);
  EXPECT_EQ(rt::dest_image, &page(1));
  EXPECT_EQ(rt::dest_image->compat_mode, 9);
  EXPECT_EQ(rt::display_image.load(), &page(0));
}

TEST(ScreenModes, ProgramImageAsTheScreen) {
  fresh_screen(12);
  const int image = rt::new_image(100, 50, 256, rt::image_mode_given);
  rt::set_screen_mode(image, 0, 0, 0, 0, mode_only);
  ASSERT_EQ(take_error(), 0);
  EXPECT_TRUE(rt::page0_is_program_image);
  EXPECT_EQ(rt::display_handle(), image);
  EXPECT_EQ(rt::image_slot(-image)->flags & rt::is_page, rt::is_page);
  rt::free_image(image, rt::image_handle_given);
  EXPECT_EQ(take_error(), 5);  // a page now

  // A page of the screen other than page 0 cannot become the screen.
  rt::set_dest(1);
  rt::set_screen_mode(rt::dest_handle(), 0, 0, 0, 0, mode_only);
  EXPECT_EQ(take_error(), 5);

  // Leaving it gives the image back to the program.
  rt::set_screen_mode(12, 0, 0, 0, 0, mode_only);
  ASSERT_EQ(take_error(), 0);
  EXPECT_FALSE(rt::page0_is_program_image);
  EXPECT_EQ(rt::image_slot(-image)->in_use, 1);
  EXPECT_EQ(rt::image_slot(-image)->flags & rt::is_page, 0u);
  rt::free_image(image, rt::image_handle_given);
  EXPECT_EQ(take_error(), 0);
}

TEST(SetWidth, GraphicsModesChooseAFont) {
  struct width_case {
    int mode, columns, rows, given;
    int error;
    int font_after;
    int mode_after;
  };
  const width_case cases[] = {
      {12, 80, 60, 3, 0, 8, 12},  {12, 80, 30, 3, 0, 16, 12},
      {12, 0, 60, 2, 0, 8, 12},   {12, 80, 0, 1, 0, 16, 12},
      {12, 40, 30, 3, 5, 16, 12}, {12, 80, 31, 3, 5, 16, 12},
      {9, 80, 43, 3, 0, 8, 9},    {9, 0, 25, 2, 0, 14, 9},
      {10, 80, 0, 1, 0, 14, 10},  {13, 40, 25, 3, 0, 8, 13},
      {2, 80, 25, 3, 0, 8, 2},    {1, 80, 25, 3, 0, 16, 0},  // matches no font: the 80 x 25 text screen
      {12, 40, 25, 3, 0, 17, 0},  {12, 0, 50, 2, 0, 8, 0},
      {12, 0, 43, 2, 0, 14, 0},   {12, 0, 0, 0, 5, 16, 12},
      {12, 0, 30, 3, 5, 16, 12},  {12, 80, -1, 3, 5, 16, 12},
  };
  for (const width_case& c : cases) {
    fresh_screen(c.mode);
    rt::set_width(0, c.columns, c.rows, c.given);
    EXPECT_EQ(take_error(), c.error) << "mode " << c.mode << " " << c.columns << "x" << c.rows;
    EXPECT_EQ(page(0).compat_mode, c.mode_after) << "mode " << c.mode << " " << c.columns << "x" << c.rows;
    EXPECT_EQ(page(0).font, c.font_after) << "mode " << c.mode << " " << c.columns << "x" << c.rows;
  }
}

TEST(SetWidth, GraphicsFontChangeResetsTheScreenKeepingColors) {
  fresh_screen(12);
  rt::set_dest(1);
  rt::set_dest(0);
  rt::set_color(4, 2, 0, 3);
  rt::dest_image->pixels[7] = 3;
  rt::dest_image->coord_mode = 1;
  rt::set_width(0, 80, 60, 3);
  ASSERT_EQ(take_error(), 0);
  EXPECT_EQ(rt::existing_page_slot(1), 0);  // the other pages are freed
  EXPECT_EQ(rt::dest_image->pixels[7], 0);
  EXPECT_EQ(rt::dest_image->fg_color, 4);
  EXPECT_EQ(rt::dest_image->bg_color, 2u);
  EXPECT_EQ(rt::dest_image->bottom_row, 59);
  EXPECT_EQ(rt::dest_image->coord_mode, 0);
  // The 80 x 60 cells carry over to mode 11.
  rt::set_screen_mode(11, 0, 0, 0, 0, mode_only);
  EXPECT_EQ(page(0).font, 8);
}

// A reset by set_width leaves no trace of an earlier view or window: coordinates are absolute on
// the whole image. A line corner to corner lights exactly what it lights on an image that never
// had a view (the view once kept its top-left corner: the line started at (133, 100)).
TEST(SetWidth, ResetForgetsTheViewAndTheWindow) {
  struct reset_case {
    const char* what;
    int mode;  // of the screen, or 256 for an image of that mode drawn on
    int columns, rows;
    bool window;  // a window as well as the view
  };
  const reset_case cases[] = {
      {"mode 12 to 60 rows", 12, 80, 60, false},
      {"mode 12 to 60 rows, with a window", 12, 80, 60, true},
      {"mode 9 to 43 rows", 9, 80, 43, false},
      {"a mode 256 image resized", 256, 80, 30, true},
  };
  const auto corner_to_corner = [] {
    rt::image_record& image = *rt::dest_image;
    std::memset(image.pixels, 0, static_cast<std::size_t>(image.width) * image.height);
    rt::draw_line(0, 0, image.width - 1, image.height - 1, 1, rt::line_shape, 0,
                  rt::line_first_given | rt::line_color_given);
    std::vector<std::uint8_t> lit(image.pixels, image.pixels + static_cast<std::size_t>(image.width) * image.height);
    return lit;
  };
  const auto select_image = [](const reset_case& c) {
    fresh_screen(c.mode == 256 ? 12 : c.mode);
    if (c.mode == 256) rt::set_dest(rt::new_image(10, 10, 256, rt::image_mode_given));
  };
  for (const reset_case& c : cases) {
    select_image(c);
    rt::set_width(0, c.columns, c.rows, rt::width_columns_given | rt::width_rows_given);
    ASSERT_EQ(take_error(), 0) << c.what;
    const std::vector<std::uint8_t> never_viewed = corner_to_corner();

    select_image(c);
    rt::set_view(5, 6, 9, 8, 0, 0, rt::view_corners_given);
    if (c.window) rt::set_window(-1, -1, 1, 1, rt::window_corners_given);
    ASSERT_EQ(take_error(), 0) << c.what;
    rt::set_width(0, c.columns, c.rows, rt::width_columns_given | rt::width_rows_given);
    ASSERT_EQ(take_error(), 0) << c.what;
    const rt::image_record& image = *rt::dest_image;
    EXPECT_EQ(image.coord_mode, 0) << c.what;
    EXPECT_EQ(image.clip_x1, 0) << c.what;
    EXPECT_EQ(image.clip_y1, 0) << c.what;
    EXPECT_EQ(image.clip_x2, image.width - 1) << c.what;
    EXPECT_EQ(image.clip_y2, image.height - 1) << c.what;
    EXPECT_EQ(image.view_origin_x, 0) << c.what;
    EXPECT_EQ(image.view_origin_y, 0) << c.what;
    EXPECT_EQ(image.offset_x, 0.0f) << c.what;
    EXPECT_EQ(image.window_x1, 0.0f) << c.what;
    EXPECT_TRUE(corner_to_corner() == never_viewed) << c.what;
    EXPECT_EQ(image.pixels[0], 1) << c.what << ": the first pixel of the line";
  }

  // The case as a program meets it: mode 12, a view (100, 100)-(500, 400), 60 rows.
  fresh_screen(12);
  rt::set_view(100, 100, 500, 400, 0, 0, rt::view_corners_given);
  rt::set_width(0, 80, 60, rt::width_columns_given | rt::width_rows_given);
  rt::draw_line(0, 0, 639, 479, 1, rt::line_shape, 0, rt::line_first_given | rt::line_color_given);
  const rt::image_record& screen = page(0);
  EXPECT_EQ(screen.pixels[0], 1);
  EXPECT_EQ(screen.pixels[50 * 640 + 67], 1);  // above the old view: at column 67 the line is at row 50.2
  EXPECT_EQ(screen.pixels[479 * 640 + 639], 1);
}

TEST(SetWidth, TextModeMakesAFreshScreenOnlyWhenSomethingChanges) {
  fresh_screen(0);
  rt::dest_image->pixels[0] = 'A';
  rt::set_width(0, 80, 0, rt::width_columns_given);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(page(0).pixels[0], 'A');  // 80 x 25 in font 16 already
  rt::set_width(0, 0, 43, rt::width_rows_given);
  EXPECT_EQ(page(0).height, 43);
  EXPECT_EQ(page(0).font, 14);
  EXPECT_EQ(page(0).pixels[0], ' ');
  rt::set_width(0, 40, 0, rt::width_columns_given);
  EXPECT_EQ(page(0).width, 40);
  EXPECT_EQ(page(0).height, 43);
  EXPECT_EQ(page(0).font, 15);
  rt::set_width(0, 70000, 0, rt::width_columns_given);
  EXPECT_EQ(take_error(), 5);
  rt::set_width(0, 0, 1025, rt::width_rows_given);  // beyond the largest text screen
  EXPECT_EQ(take_error(), 5);
  rt::set_width(0, 1024, 2, 3);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(page(0).width, 1024);
}

TEST(SetWidth, ResizesImagesOfModes32And256) {
  fresh_screen(12);
  const int image = rt::new_image(10, 10, 256, rt::image_mode_given);
  rt::set_dest(image);
  rt::set_color(5, 6, 0, 3);
  rt::set_width(0, 20, 3, 3);
  ASSERT_EQ(take_error(), 0);
  rt::image_record& resized = *rt::image_slot(-image);
  EXPECT_EQ(resized.width, 160);
  EXPECT_EQ(resized.height, 48);
  EXPECT_EQ(resized.fg_color, 5);
  EXPECT_EQ(resized.bg_color, 6u);
  EXPECT_EQ(resized.pixels[160 * 48 - 1], 0);
  EXPECT_EQ(resized.last_x, 80.0f);
  rt::set_width(0, 10000, 1, 3);  // 160,000 pixels wide does not fit
  EXPECT_EQ(take_error(), 5);
}

TEST(SetWidth, APageOfAProgramImageScreenResizesTheWholeScreen) {
  // The screen made from a 32-bit or 256-colour program image, drawing on its page 1 or page 0:
  // afterwards every page has page 0's size, and drawing goes to page 0.
  struct resize_case {
    int mode;
    int active_page;
  };
  const resize_case cases[] = {{32, 1}, {32, 0}, {256, 2}};
  for (const resize_case& c : cases) {
    fresh_screen(12);
    const int image = rt::new_image(80, 18, c.mode, rt::image_mode_given);
    rt::set_screen_mode(image, 0, 0, 0, 0, rt::screen_mode_given);
    rt::set_screen_mode(0, 0, c.active_page, 0, 0, rt::screen_active_given);
    ASSERT_EQ(take_error(), 0) << c.mode;
    rt::set_width(0, 30, 4, rt::width_columns_given | rt::width_rows_given);
    ASSERT_EQ(take_error(), 0) << c.mode;
    const rt::image_record& screen = page(0);
    EXPECT_EQ(rt::image_slot(-image), &screen) << c.mode;
    EXPECT_EQ(screen.width, 30 * rt::font_width(screen.font)) << c.mode << " page " << c.active_page;
    EXPECT_EQ(screen.height, 4 * rt::font_height(screen.font)) << c.mode << " page " << c.active_page;
    rt::for_each_page([&](rt::image_record& other) {
      EXPECT_EQ(other.width, screen.width) << c.mode << " page " << c.active_page;
      EXPECT_EQ(other.height, screen.height) << c.mode << " page " << c.active_page;
    });
    EXPECT_EQ(rt::dest_image, &screen) << c.mode << " page " << c.active_page;
  }
}

TEST(SetWidth, PrinterAndOtherDevices) {
  fresh_screen(12);
  rt::set_width(2, 132, 0, 1);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(rt::printer_width, 132);
  rt::set_width(2, 256, 0, 1);
  EXPECT_EQ(take_error(), 5);
  rt::set_width(2, 80, 10, 3);
  EXPECT_EQ(take_error(), 5);
  rt::set_width(1, 80, 0, 1);
  EXPECT_EQ(take_error(), 5);
}

// A full change frees the pages from 1 up and page 0 last; freed slots are handed out again last
// first, so the new page 0 takes the old page 0's slot and the later pages and images take the
// others from the top down.
TEST(ScreenModes, AFullChangeGivesPageZeroItsOldSlotBack) {
  fresh_screen(0);
  for (int number = 0; number < 8; ++number) ASSERT_EQ(rt::existing_page_slot(number), 2 + number);

  rt::set_width(0, 40, 25, rt::width_columns_given | rt::width_rows_given);
  ASSERT_EQ(take_error(), 0);
  const int text_slots[8] = {2, 9, 8, 7, 6, 5, 4, 3};
  for (int number = 0; number < 8; ++number) EXPECT_EQ(rt::existing_page_slot(number), text_slots[number]) << number;

  rt::set_screen_mode(12, 0, 0, 0, 0, mode_only);
  EXPECT_EQ(rt::existing_page_slot(0), 2);
  EXPECT_EQ(rt::new_image(8, 8, 12, rt::image_mode_given), -3) << "the slot of the last page freed";
  EXPECT_EQ(rt::new_image(8, 8, 12, rt::image_mode_given), -4);
}

// Handle -2 names page 0 after a change of the text size, so copying blank page 1 onto it clears
// what page 0 shows.
TEST(ScreenModes, ANegativeHandleNamesTheSamePageAfterAChange) {
  fresh_screen(0);
  rt::set_width(0, 80, 43, rt::width_columns_given | rt::width_rows_given);
  ASSERT_EQ(take_error(), 0);
  page(0).pixels[0] = 'B';
  rt::copy_page(1, -2);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(page(0).pixels[0], ' ');
  EXPECT_EQ(page(7).pixels[0], ' ');
}

TEST(CopyPage, ChecksDepthSizeAndColors) {
  fresh_screen(12);
  rt::dest_image->pixels[3] = 9;
  rt::copy_page(0, 1);
  ASSERT_EQ(take_error(), 0);
  EXPECT_EQ(page(1).pixels[3], 9);
  EXPECT_EQ(page(0).palette, page(1).palette);

  const int deep = rt::new_image(640, 480, 256, rt::image_mode_given);
  rt::copy_page(deep, 0);  // 256 colours onto 16
  EXPECT_EQ(take_error(), 5);
  rt::copy_page(0, deep);  // the other way round is allowed
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(rt::image_slot(-deep)->pixels[3], 9);

  const int small = rt::new_image(10, 10, 12, rt::image_mode_given);
  rt::copy_page(small, 0);
  EXPECT_EQ(take_error(), 5);
  const int direct = rt::new_image(640, 480, 32, rt::image_mode_given);
  rt::copy_page(direct, deep);
  EXPECT_EQ(take_error(), 5);
  rt::copy_page(-1, 0);  // an invalid negative handle is error 5 here
  EXPECT_EQ(take_error(), 5);
  rt::copy_page(0, 0);
  EXPECT_EQ(take_error(), 0);
}

}  // namespace
