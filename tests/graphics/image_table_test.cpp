/*
 * Checks the table of image records: how slots are handed out and reused, how images, copies and
 * pages are made and freed, and how handles select the destination and source. A handle above -1
 * names a page, and a program image's handle is its slot number negated, so tests reach a new
 * record with image_slot(-handle). Apart from the first test, each starts with fresh_screen,
 * because the selected slots, the table and the pending error are state shared by the calls. A
 * failing call records error 5 or 258, which take_error reads and clears before the next check.
 */
#include "runtime/graphics/image_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/graphics/private/image_pages.h"
#include "support/fresh_screen.h"

namespace {

using screen_test::fresh_screen;
using screen_test::page;
using screen_test::take_error;

// The table is started directly here because fresh_screen puts the screen page in a slot of its
// own, which would shift the numbers. Slots 0 and 1 count as handed out from the start, so the
// first slot given is 2. Releasing 3 and then 5 makes the next two allocations 5 and 3, and only
// when no released slot is left does a new number, 6, appear.
TEST(ImageTable, SlotsStartAtTwoAndReleasedOnesComeBackLastFirst) {
  test_support::reset_runtime_flags();
  rt::init_image_table();
  EXPECT_EQ(rt::image_slots_handed_out(), 2);
  EXPECT_EQ(rt::image_table_capacity(), 4096);
  EXPECT_EQ(rt::allocate_slot(), 2);
  EXPECT_EQ(rt::allocate_slot(), 3);
  EXPECT_EQ(rt::allocate_slot(), 4);
  EXPECT_EQ(rt::allocate_slot(), 5);
  // Leaves a mark in the record, so that the later check for width 0 proves that reuse clears it.
  rt::image_slot(3)->width = 77;
  EXPECT_EQ(rt::release_slot(3), 1);
  EXPECT_EQ(rt::release_slot(5), 1);
  EXPECT_EQ(rt::release_slot(5), 0);     // no longer in use
  EXPECT_EQ(rt::release_slot(1), 0);     // never in use
  EXPECT_EQ(rt::release_slot(9999), 0);  // beyond the table
  EXPECT_EQ(rt::allocate_slot(), 5);
  EXPECT_EQ(rt::allocate_slot(), 3);
  EXPECT_EQ(rt::image_slot(3)->width, 0);  // handed out zeroed
  EXPECT_EQ(rt::image_slot(3)->in_use, 1);
  EXPECT_EQ(rt::allocate_slot(), 6);
}

// Callers hold plain pointers such as dest_image across allocations, so growth must add a block
// and leave existing records where they are.
TEST(ImageTable, GrowsByBlocksWithoutMovingRecords) {
  fresh_screen(12);
  rt::image_record* screen = rt::dest_image;
  const int screen_slot = rt::dest_slot;
  // The first block covers slots 0 to 4095. The loop stops once slot 4096 is given out, the first
  // one that needs a second block, and the capacity doubles to 8192.
  std::vector<int> slots;
  while (rt::image_slots_handed_out() <= 4096) slots.push_back(rt::allocate_slot());
  EXPECT_EQ(rt::image_table_capacity(), 8192);
  EXPECT_EQ(rt::image_slot(screen_slot), screen);  // the record stayed where it was
  EXPECT_EQ(rt::dest_image, screen);
  EXPECT_EQ(rt::display_image.load(), screen);
  EXPECT_EQ(slots.back(), 4096);
  EXPECT_EQ(rt::image_slot(4096)->in_use, 1);
  // Slots are released in ascending order, so 4096 goes last and must be the first to come back.
  for (int slot : slots) rt::release_slot(slot);
  EXPECT_EQ(rt::allocate_slot(), 4096);  // still last in, first out past the stack's first block
}

TEST(ImageRecords, CreationDefaultsPerMode) {
  fresh_screen(12);
  // In mode 32 the colours are whole 32-bit words, opaque white on opaque black; in the other
  // modes they are small indexes or attributes. The mask is the largest value color_bits can hold,
  // for example 4 bits give 15.
  struct defaults {
    int mode;
    int color_bits, bytes_per_pixel, font;
    std::uint32_t fg, bg;
    std::uint32_t mask;
  };
  const defaults table[] = {
      {0, 16, 2, 16, 7, 0, 0xFFFF}, {1, 2, 1, 8, 3, 0, 3},       {2, 1, 1, 8, 1, 0, 1},
      {7, 4, 1, 8, 15, 0, 15},      {8, 4, 1, 8, 15, 0, 15},     {9, 4, 1, 14, 15, 0, 15},
      {10, 2, 1, 14, 3, 0, 3},      {11, 1, 1, 16, 1, 0, 1},     {12, 4, 1, 16, 15, 0, 15},
      {13, 8, 1, 8, 15, 0, 255},    {256, 8, 1, 16, 15, 0, 255}, {32, 32, 4, 16, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF},
  };
  for (const defaults& d : table) {
    const int handle = rt::new_image(640, 480, d.mode, rt::image_mode_given);
    // Slots 0 and 1 are never given to an image, so a good handle is -2 or lower; 0 means failure.
    ASSERT_LT(handle, -1) << d.mode;
    const rt::image_record& image = *rt::image_slot(-handle);
    EXPECT_EQ(image.compat_mode, d.mode);
    EXPECT_EQ(image.color_bits, d.color_bits) << d.mode;
    EXPECT_EQ(image.bytes_per_pixel, d.bytes_per_pixel) << d.mode;
    EXPECT_EQ(image.color_mask, d.mask) << d.mode;
    EXPECT_EQ(image.font, d.font) << d.mode;
    EXPECT_EQ(static_cast<std::uint32_t>(image.fg_color), d.fg) << d.mode;
    EXPECT_EQ(image.bg_color, d.bg) << d.mode;
    EXPECT_EQ(image.draw_color, d.fg) << d.mode;
    EXPECT_EQ(image.print_mode, 3);
    EXPECT_EQ(image.draw_scale, 1.0);
    EXPECT_EQ(image.is_text, d.mode == 0 ? 1 : 0);
    // Value 0 is a usable index in the palette modes, so -1 stands for no transparent colour
    // there. A 32-bit image has no palette at all, hence no owns_palette flag either.
    EXPECT_EQ(image.transparent_color, d.mode == 32 ? 0 : -1) << d.mode;
    EXPECT_EQ(image.palette == nullptr, d.mode == 32) << d.mode;
    EXPECT_EQ(image.flags, d.mode == 32 ? rt::owns_pixels : rt::owns_pixels | rt::owns_palette);
    EXPECT_EQ(image.cursor_col, 1);
    EXPECT_EQ(image.top_row, 1);
    if (d.mode == 0) {
      // A text image is measured in characters, so 480 is a row count and the bottom row is 480 -
      // 1. Each cell is two bytes, here a space (32) followed by attribute 7.
      EXPECT_EQ(image.bottom_row, 479);
      EXPECT_EQ(image.cursor_start, 4);
      EXPECT_EQ(image.cursor_end, 4);
      EXPECT_EQ(image.pixels[0], 32);
      EXPECT_EQ(image.pixels[1], 7);
      EXPECT_EQ(image.clip_x2, 0);
    } else {
      // Graphics images divide the height by the font height, rounding down: font 14 gives 480 /
      // 14 = 34 rows, so the bottom row is 33.
      EXPECT_EQ(image.bottom_row, 480 / d.font - 1) << d.mode;
      EXPECT_EQ(image.last_x, 320.0f);
      EXPECT_EQ(image.last_y, 240.0f);
      EXPECT_EQ(image.clip_x2, 639);
      EXPECT_EQ(image.clip_y2, 479);
      EXPECT_EQ(image.window_x2, 639.0f);
      EXPECT_EQ(image.window_y2, 479.0f);
      EXPECT_EQ(image.scale_x, 1.0f);
      EXPECT_EQ(image.coord_mode, 0);
    }
  }
  // Odd sizes: exact halves for the graphics cursor, at least one text row.
  const rt::image_record& small = *rt::image_slot(-rt::new_image(5, 3, 12, rt::image_mode_given));
  EXPECT_EQ(small.last_x, 2.5f);
  EXPECT_EQ(small.last_y, 1.5f);
  // 3 / 16 - 1 would give -1, so the row is raised to 1 to keep the text view from being empty.
  EXPECT_EQ(small.bottom_row, 1);
}

// Tests and benchmarks set up their in-memory images with init_image_record: each mode's image
// starts as the table makes it, palette included, and a size or mode no image can have leaves
// the record alone.
TEST(ImageRecords, InMemoryImagesStartAsTheTableMakesThem) {
  fresh_screen(12);
  for (const int mode : {0, 1, 2, 7, 8, 9, 10, 11, 12, 13, 256, 32}) {
    const rt::image_record& made = *rt::image_slot(-rt::new_image(64, 48, mode, rt::image_mode_given));
    // Four bytes per pixel is the widest format, so one buffer size serves all modes. The odd
    // palette filler makes any entry that is not written show up in the comparison below.
    std::vector<std::uint8_t> pixels(64 * 48 * 4);
    std::vector<std::uint32_t> palette(256, 0xDEADBEEF);
    rt::image_record record{};
    ASSERT_TRUE(rt::init_image_record(record, pixels.data(), palette.data(), 64, 48, mode)) << mode;
    EXPECT_EQ(record.in_use, 1);
    // No ownership flags are set: pixels and palette stay the caller's, and must outlive the
    // record.
    EXPECT_EQ(record.flags, 0u) << mode;
    EXPECT_EQ(record.pixels, pixels.data());
    EXPECT_EQ(record.palette, mode == 32 ? nullptr : palette.data()) << mode;
    // Gathers integer and float fields as doubles, which hold all 32-bit values exactly, so one
    // comparison covers the whole look. Pointers, flags and in_use are left out, since those
    // differ by design or are checked above.
    const auto look = [](const rt::image_record& r) {
      return std::vector<double>{double(r.compat_mode),       double(r.is_text),    double(r.color_bits),
                                 double(r.bytes_per_pixel),   double(r.color_mask), double(r.font),
                                 double(r.fg_color),          double(r.bg_color),   double(r.draw_color),
                                 double(r.transparent_color), double(r.print_mode), double(r.top_row),
                                 double(r.bottom_row),        double(r.cursor_col), double(r.cursor_row),
                                 double(r.cursor_start),      double(r.cursor_end), double(r.clip_x2),
                                 double(r.clip_y2),           double(r.last_x),     double(r.last_y),
                                 double(r.window_x2),         double(r.window_y2),  double(r.scale_x),
                                 double(r.draw_scale)};
    };
    EXPECT_EQ(look(record), look(made)) << mode;
    if (mode != 32) {
      EXPECT_EQ(std::vector<std::uint32_t>(palette.begin(), palette.end()),
                std::vector<std::uint32_t>(made.palette, made.palette + 256))
          << mode;
    }
  }
  struct refused {
    int width, height, mode;
  };
  for (const refused r :
       {refused{0, 10, 12}, refused{10, 0, 12}, refused{65536, 10, 12}, refused{10, 10, 3}, refused{10, 10, 33}}) {
    rt::image_record record{};
    // A marker value: if the size or mode were checked after the first write, the 7 would be lost.
    record.width = 7;
    EXPECT_FALSE(rt::init_image_record(record, nullptr, nullptr, r.width, r.height, r.mode)) << r.mode;
    EXPECT_EQ(record.width, 7);
    EXPECT_EQ(record.in_use, 0);
  }
}

TEST(NewImage, BadSizesAndModes) {
  fresh_screen(12);
  struct bad {
    int width, height, mode, given;
  };
  // Sides of 65536 and more are refused, as are zero and negative ones. The last case gives no
  // mode, which shows that the size is checked then too.
  const bad cases[] = {{0, 10, 12, 1},  {10, -1, 12, 1}, {10, 10, 3, 1},    {10, 10, 14, 1},
                       {10, 10, 33, 1}, {10, 10, -2, 1}, {65536, 1, 12, 1}, {1, 70000, 12, 0}};
  for (const bad& c : cases) {
    EXPECT_EQ(rt::new_image(c.width, c.height, c.mode, c.given), 0) << c.width << "x" << c.height << " " << c.mode;
    EXPECT_EQ(take_error(), 5);
  }
  // With an error already pending even good arguments make no image, and the call returns 0.
  rt::record_error(5);
  EXPECT_EQ(rt::new_image(10, 10, 12, 1), 0);
  take_error();
}

TEST(NewImage, WithoutAModeTakesTheDestinationsLook) {
  fresh_screen(13);
  // The low byte is red on a scale of 0 to 63, so 0x3F becomes 0xFF in bits 16 to 23 of the stored
  // entry.
  rt::set_palette(1, 0x3F, 3);
  rt::set_color(9, 4, 0, 3);
  rt::dest_image->transparent_color = 5;
  rt::dest_image->print_mode = 1;
  // The mode argument 0 is ignored without image_mode_given; otherwise this would be a text image
  // instead of mode 13.
  const int handle = rt::new_image(16, 16, 0, 0);
  ASSERT_EQ(take_error(), 0);
  const rt::image_record& image = *rt::image_slot(-handle);
  EXPECT_EQ(image.compat_mode, 13);
  EXPECT_EQ(image.palette[1], 0x00FF0000u);
  EXPECT_NE(image.palette, rt::dest_image->palette);  // its own copy
  EXPECT_EQ(image.font, 8);
  EXPECT_EQ(image.fg_color, 9);
  EXPECT_EQ(image.bg_color, 4u);
  EXPECT_EQ(image.transparent_color, 5);
  EXPECT_EQ(image.print_mode, 1);
}

TEST(Handles, ResolvingSelectingAndQuerying) {
  fresh_screen(12);
  const int screen = rt::dest_handle();
  EXPECT_LT(screen, -1);
  EXPECT_EQ(rt::display_handle(), screen);
  EXPECT_EQ(rt::source_handle(), screen);

  // Three ways for a handle to be bad: slot 1 is never in use, slot 100000 lies beyond the table,
  // and INT32_MIN has no positive counterpart in 32 bits, so it cannot simply be negated. Each
  // leaves the selection as it was.
  rt::set_dest(-1);
  EXPECT_EQ(take_error(), 258);
  rt::set_dest(-100000);
  EXPECT_EQ(take_error(), 258);
  rt::set_dest(INT32_MIN);
  EXPECT_EQ(take_error(), 258);
  EXPECT_EQ(rt::dest_handle(), screen);

  const int image = rt::new_image(4, 4, 12, rt::image_mode_given);
  rt::set_dest(image);
  rt::set_source(image);
  EXPECT_EQ(rt::dest_handle(), image);
  EXPECT_EQ(rt::source_handle(), image);
  EXPECT_EQ(rt::display_handle(), screen);
  // Handle 0 is page 0, the screen. Selecting a destination or source never moved the display in
  // the steps above.
  rt::set_dest(0);
  EXPECT_EQ(rt::dest_handle(), screen);
}

TEST(Pages, MadeOnFirstUseSharingPageZerosPalette) {
  fresh_screen(12);
  rt::set_dest(3);
  ASSERT_EQ(take_error(), 0);
  // The count is the highest page number plus one, not the number of pages made. Pages 1 and 2 do
  // not exist yet, which existing_page_slot reports as slot 0 without making them.
  EXPECT_EQ(rt::page_count(), 4);
  EXPECT_EQ(rt::existing_page_slot(1), 0);
  EXPECT_EQ(rt::existing_page_slot(2), 0);
  const rt::image_record& third = page(3);
  EXPECT_EQ(third.width, 640);
  EXPECT_EQ(third.height, 480);
  EXPECT_EQ(third.compat_mode, 12);
  EXPECT_EQ(third.bottom_row, 29);
  // No owns_palette flag: the palette is page 0's, so freeing it along with this page would leave
  // page 0 with a dangling pointer. A palette change through either page shows on both.
  EXPECT_EQ(third.flags, rt::is_page | rt::owns_pixels);
  EXPECT_EQ(third.palette, page(0).palette);
  rt::set_palette(4, 0, 3);  // while page 3 is the destination
  EXPECT_EQ(page(0).palette[4], 0u);
  EXPECT_EQ(rt::page_slot(3), rt::dest_slot);  // named again: the same page

  // A very large page number makes that one page only.
  rt::set_dest(2000000000);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(rt::page_count(), 2000000001);
  rt::set_dest(INT32_MAX);
  EXPECT_EQ(take_error(), 0);
  // INT32_MAX + 1 would overflow, so the count stops at INT32_MAX. The four existing pages are 0,
  // 3, 2000000000 and INT32_MAX.
  EXPECT_EQ(rt::page_count(), INT32_MAX);
  EXPECT_EQ(rt::existing_pages().size(), 4u);
}

// A text screen begins with pages 0 to 7 already made, each with its own palette. Page 9 is the
// first one made on demand, so it follows the sharing rule instead.
TEST(Pages, TextPagesMadeLaterShareToo) {
  fresh_screen(0);
  rt::set_dest(9);
  const rt::image_record& ninth = page(9);
  EXPECT_EQ(ninth.is_text, 1);
  EXPECT_EQ(ninth.width, 80);
  EXPECT_EQ(ninth.height, 25);
  EXPECT_EQ(ninth.palette, page(0).palette);
  EXPECT_NE(page(1).palette, page(0).palette);  // the eight made at once have their own
}

// Error 5 means the image exists but is a page, which cannot be freed; 258 means the handle names
// nothing in use.
TEST(FreeImage, PagesAndHandlesAndSelection) {
  fresh_screen(12);
  const int screen = rt::dest_handle();
  rt::free_image(0, rt::image_handle_given);
  EXPECT_EQ(take_error(), 5);
  rt::free_image(screen, rt::image_handle_given);  // a page named by its slot
  EXPECT_EQ(take_error(), 5);
  rt::free_image(0, 0);  // dest_image is the screen page
  EXPECT_EQ(take_error(), 5);
  rt::free_image(-1, rt::image_handle_given);
  EXPECT_EQ(take_error(), 258);

  const int image = rt::new_image(4, 4, 12, rt::image_mode_given);
  rt::set_dest(image);
  rt::set_source(image);
  // Without image_handle_given the destination is freed. It is the source as well, so both
  // selections must fall back to the screen rather than point at a released record.
  rt::free_image(0, 0);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(rt::dest_handle(), screen);
  EXPECT_EQ(rt::source_handle(), screen);
  EXPECT_EQ(rt::image_slot(-image)->in_use, 0);
  rt::free_image(image, rt::image_handle_given);
  EXPECT_EQ(take_error(), 258);
  // The released slot is reused first, so the new image has the same handle number as the freed
  // one. An old handle kept by a caller would then name the new image.
  EXPECT_EQ(rt::new_image(8, 8, 12, rt::image_mode_given), image);  // the slot comes back
}

TEST(FreeImage, AllProgramImagesButNotPages) {
  fresh_screen(12);
  // Makes page 1 and selects it, so there is a page besides the screen that must survive the bulk
  // free.
  rt::set_dest(1);
  const int a = rt::new_image(4, 4, 12, rt::image_mode_given);
  const int b = rt::new_image(4, 4, 32, rt::image_mode_given);
  rt::set_source(b);
  rt::free_program_images();
  EXPECT_EQ(rt::image_slot(-a)->in_use, 0);
  EXPECT_EQ(rt::image_slot(-b)->in_use, 0);
  EXPECT_EQ(rt::image_slot(rt::existing_page_slot(1))->in_use, 1);
  // The source was one of the freed images, so it returns to the displayed slot.
  EXPECT_EQ(rt::source_slot, rt::display_slot.load());
}

TEST(CopyImage, CopiesPixelsAndPaletteAndRefusesOtherModes) {
  fresh_screen(12);
  // Pixel and palette are changed before the copy, so the checks prove that current contents are
  // copied and not a mode's defaults.
  rt::dest_image->pixels[10] = 9;
  rt::set_palette(9, 0, 3);
  const int copy = rt::copy_image(0, 0, 0);
  ASSERT_LT(copy, -1);
  const rt::image_record& image = *rt::image_slot(-copy);
  EXPECT_EQ(image.pixels[10], 9);
  EXPECT_NE(image.pixels, rt::dest_image->pixels);
  EXPECT_EQ(image.palette[9], 0u);
  EXPECT_NE(image.palette, rt::dest_image->palette);
  EXPECT_EQ(image.flags, rt::owns_pixels | rt::owns_palette);  // not a page
  // A write to the original after the copy must not reach it, which confirms separate pixel
  // storage.
  rt::dest_image->pixels[10] = 1;
  EXPECT_EQ(image.pixels[10], 9);

  // Naming the source's own mode is accepted; mode 13 would need a conversion, so it gives 0 and
  // error 5.
  EXPECT_EQ(rt::copy_image(0, 12, rt::image_mode_given) < -1, true);
  EXPECT_EQ(rt::copy_image(0, 13, rt::image_mode_given), 0);
  EXPECT_EQ(take_error(), 5);
  // Mode 33 of a 32-bit image makes a hardware image: hardware_image_handles_test.
  EXPECT_EQ(rt::copy_image(-1, 0, 0), 0);
  EXPECT_EQ(take_error(), 258);
}

TEST(Blending, OnlyThirtyTwoBitImagesBlend) {
  fresh_screen(12);
  rt::enable_blending(0, 0);
  EXPECT_EQ(take_error(), 5);
  // Turning blending off where there is none is accepted silently, while turning it on is error 5.
  // In both cases blend_off keeps its 0.
  rt::disable_blending(0, 0);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(rt::dest_image->blend_off, 0);
  const int direct = rt::new_image(4, 4, 32, rt::image_mode_given);
  rt::disable_blending(direct, rt::image_handle_given);
  EXPECT_EQ(rt::image_slot(-direct)->blend_off, 1);
  rt::set_dest(direct);
  rt::enable_blending(0, 0);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(rt::image_slot(-direct)->blend_off, 0);
  rt::enable_blending(-1, rt::image_handle_given);
  EXPECT_EQ(take_error(), 258);
}

TEST(RestoreDefaults, ClearsPixelsAndResetsTheLook) {
  fresh_screen(12);
  rt::image_record& screen = *rt::dest_image;
  screen.pixels[100] = 3;
  rt::set_color(2, 1, 0, 3);
  rt::set_palette(0, 63, 3);
  screen.last_x = 1.0f;
  screen.clip_x2 = 10;
  screen.cursor_row = 9;
  // Takes a slot number, not a handle. The record is reset in place, so the reference taken above
  // remains valid for the checks.
  rt::restore_image_defaults(rt::dest_slot);
  EXPECT_EQ(screen.pixels[100], 0);
  EXPECT_EQ(screen.fg_color, 15);
  EXPECT_EQ(screen.bg_color, 0u);
  EXPECT_EQ(screen.palette[0], 0xFF000000u);
  // Back to the centre and full extent of a 640 pixel wide image: 640 / 2 = 320 and 640 - 1 = 639.
  EXPECT_EQ(screen.last_x, 320.0f);
  EXPECT_EQ(screen.clip_x2, 639);
  EXPECT_EQ(screen.cursor_row, 1);
}

}  // namespace
