/*
 * Checks the colour tables and the rules by which set_color, reset_colors and set_palette change
 * the image that rt::dest_image points to. Table-driven tests start every case with fresh_screen,
 * so a refused call shows up as the mode's default value still being in place. The case is then
 * applied, the error code is read with take_error, and the stored colours or palette entries are
 * compared. Two representations run through the expectations: indexed modes look pixels up in a
 * palette, while 32-bit images have no palette and hold colours directly.
 */
#include "runtime/graphics/palette.h"

#include <gtest/gtest.h>

#include "support/fresh_screen.h"

namespace {

using screen_test::fresh_screen;
using screen_test::take_error;

// No screen is made here, so the test calls init_palettes itself before reading the tables.
TEST(ColorTables, VgaEgaAndModeTenTables) {
  rt::init_palettes();
  const std::uint32_t standard[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(rt::vga_palette[i], 0xFF000000u | standard[i]) << i;
  struct entry {
    int index;
    std::uint32_t color;
  };
  // The samples pin the ends and corners of each run: greys climb from 16 (black) to 31 (white),
  // then the hues move on a primary or secondary colour every four entries, from blue at 32
  // through magenta at 36, red at 40, yellow at 44 and green at 48 to cyan at 52.
  const entry samples[] = {{16, 0x000000},  {17, 0x141414}, {18, 0x202020}, {30, 0xE3E3E3},  {31, 0xFFFFFF},
                           {32, 0x0000FF},  {33, 0x4100FF}, {34, 0x7D00FF}, {35, 0xBE00FF},  {36, 0xFF00FF},
                           {37, 0xFF00BE},  {38, 0xFF007D}, {39, 0xFF0041}, {40, 0xFF0000},  {44, 0xFFFF00},
                           {48, 0x00FF00},  {52, 0x00FFFF}, {55, 0x0041FF}, {104, 0x000071}, {247, 0x2D3141},
                           {248, 0x000000}, {255, 0x000000}};
  for (const entry& e : samples) EXPECT_EQ(rt::vga_palette[e.index], 0xFF000000u | e.color) << e.index;

  EXPECT_EQ(rt::ega_palette[0], 0xFF000000u);
  // An EGA number carries two bits per channel, a strong one worth 0xAA and a weak one worth 0x55.
  // 20 is 16 + 4, weak green plus strong red, which gives 0xAA5500.
  EXPECT_EQ(rt::ega_palette[20], 0xFFAA5500u);
  EXPECT_EQ(rt::ega_palette[57], 0xFF5555FFu);
  EXPECT_EQ(rt::ega_palette[63], 0xFFFFFFFFu);

  // The nine mode 10 colours are the pairs of three grey levels: n / 3 picks the level in the
  // first table and n % 3 the one in the second. Colour 5 is therefore 0x808080 in one and
  // 0xFFFFFF in the other. These values carry no alpha, unlike the VGA and EGA tables.
  const std::uint32_t level[3] = {0x000000, 0x808080, 0xFFFFFF};
  for (int n = 0; n < 9; ++n) {
    EXPECT_EQ(rt::mode10_colors[0][n], level[n / 3]) << n;
    EXPECT_EQ(rt::mode10_colors[1][n], level[n % 3]) << n;
  }
}

TEST(DefaultPalettes, EachModeSetsItsEntries) {
  struct expectation {
    int mode;
    int index;
    std::uint32_t color;
  };
  // Mode 10 entries hold colour numbers from 0 to 8 rather than ARGB values, and its defaults sit
  // in entries 4 to 7. Modes 2 and 11 start with alpha 0 in their entries, so a comparison must
  // not assume opaque colours.
  const expectation table[] = {
      {0, 7, 0xFFAAAAAA},
      {12, 15, 0xFFFFFFFF},
      {12, 16, 0},
      {7, 14, 0xFFFFFF55},
      {1, 0, 0xFF000000},
      {1, 1, 0xFF00AAAA},
      {1, 2, 0xFFAA00AA},
      {1, 3, 0xFFAAAAAA},
      {2, 0, 0x00000000},
      {2, 1, 0x00FFFFFF},
      {11, 1, 0x00FFFFFF},
      {9, 6, 0xFFAA5500},
      {9, 8, 0xFF555555},
      {9, 15, 0xFFFFFFFF},
      {10, 4, 0},
      {10, 5, 4},
      {10, 6, 6},
      {10, 7, 8},
      {10, 0, 0},
      {13, 104, 0xFF000071},
      {13, 255, 0xFF000000},
      {13, 17, 0xFF141414},
  };
  for (const expectation& e : table) {
    fresh_screen(e.mode);
    EXPECT_EQ(rt::dest_image->palette[e.index], e.color) << "mode " << e.mode << " entry " << e.index;
  }
  const int new_image = rt::new_image(4, 4, 256, rt::image_mode_given);
  // new_image returns a negative handle; negating it gives the slot number.
  EXPECT_EQ(rt::image_slot(-new_image)->palette[200], rt::vga_palette[200]);
  const int direct = rt::new_image(4, 4, 32, rt::image_mode_given);
  EXPECT_EQ(rt::image_slot(-direct)->palette, nullptr);
}

TEST(SetColor, PerModeRules) {
  struct color_case {
    int mode;
    std::int32_t fg, bg, border;
    int given;
    int error;
    std::int32_t fg_after;
    std::uint32_t bg_after;
  };
  // The given column is a bit mask: 1 for foreground, 2 for background, 4 for border, so 5 means
  // foreground and border. An argument whose bit is clear is ignored, whatever value it has.
  const color_case cases[] = {
      {12, 4, 0, 0, 1, 0, 4, 0},                                 // foreground only: background stays
      {12, 16, 0, 0, 1, 5, 15, 0},                               // out of range
      {12, 3, 9, 0, 3, 0, 3, 9},   {12, -1, 0, 0, 1, 5, 15, 0},  // negative counts as unsigned: out of range
      {12, 1, 0, 2, 5, 5, 15, 0},                                // no border in mode 12
      {12, 4, 16, 0, 3, 5, 15, 0},                               // checks come before anything is stored
      {0, 16, 0, 0, 1, 0, 16, 0},                                // blinking black
      {0, 31, 9, 3, 7, 0, 31, 1},                                // background 9 stores 1; border accepted
      {0, 32, 0, 0, 1, 5, 7, 0},   {0, 1, 16, 0, 2, 5, 7, 0},         {11, 1, 1, 0, 3, 0, 1, 1},
      {11, 2, 0, 0, 1, 5, 1, 0},   {13, 255, 200, 0, 3, 0, 255, 200}, {13, 256, 0, 0, 1, 5, 15, 0},
      {10, 3, 0, 0, 1, 0, 3, 0},   {10, 4, 0, 0, 1, 5, 3, 0},         {2, 1, 0, 0, 1, 0, 1, 0},
      {2, 2, 0, 0, 1, 5, 1, 0},    {0, 0, 0, 0, 0, 0, 7, 0},  // nothing given: nothing happens
  };
  for (const color_case& c : cases) {
    fresh_screen(c.mode);
    rt::set_color(c.fg, c.bg, c.border, c.given);
    EXPECT_EQ(take_error(), c.error) << "mode " << c.mode << " fg " << c.fg << " bg " << c.bg;
    EXPECT_EQ(rt::dest_image->fg_color, c.fg_after) << "mode " << c.mode << " fg " << c.fg;
    EXPECT_EQ(rt::dest_image->bg_color, c.bg_after) << "mode " << c.mode << " bg " << c.bg;
  }
}

TEST(SetColor, BackgroundThroughThePalette) {
  struct palette_case {
    int mode;
    std::int32_t bg;
    int index;
    std::uint32_t color;
  };
  // In these modes the background is written into the palette and bg_color stays 0. Modes 7, 8 and
  // 2 look the number up among the 16 standard colours, mode 9 in the EGA table (20 becomes
  // 0xFFAA5500), and mode 10 stores the bare number in entry 4.
  const palette_case cases[] = {
      {7, 1, 0, 0xFF0000AA}, {8, 15, 0, 0xFFFFFFFF}, {2, 4, 0, 0xFFAA0000}, {9, 20, 0, 0xFFAA5500}, {10, 7, 4, 7},
  };
  for (const palette_case& c : cases) {
    fresh_screen(c.mode);
    const std::int32_t fg_before = rt::dest_image->fg_color;
    rt::set_color(0, c.bg, 0, rt::color_bg_given);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(rt::dest_image->palette[c.index], c.color) << "mode " << c.mode;
    EXPECT_EQ(rt::dest_image->fg_color, fg_before);
    EXPECT_EQ(rt::dest_image->bg_color, 0u);
  }
  // Mode 1: the foreground is the screen background (entry 0); an even background selects green,
  // red and brown for colours 1 to 3, an odd one cyan, magenta and white.
  fresh_screen(1);
  rt::set_color(1, 0, 0, rt::color_fg_given | rt::color_bg_given);
  EXPECT_EQ(take_error(), 0);
  std::uint32_t* palette = rt::dest_image->palette;
  EXPECT_EQ(palette[0], 0xFF0000AAu);
  EXPECT_EQ(palette[1], 0xFF00AA00u);
  EXPECT_EQ(palette[2], 0xFFAA0000u);
  EXPECT_EQ(palette[3], 0xFFAA5500u);
  EXPECT_EQ(rt::dest_image->fg_color, 3);
  // Only the parity of the background counts in mode 1, so 12345 is accepted and selects the odd
  // set.
  rt::set_color(0, 12345, 0, rt::color_bg_given);
  EXPECT_EQ(palette[1], 0xFF00AAAAu);
  EXPECT_EQ(palette[3], 0xFFAAAAAAu);
  rt::set_color(16, 0, 0, rt::color_fg_given);
  EXPECT_EQ(take_error(), 5);
}

TEST(SetColor, ModeThirtyTwoTakesAnyValue) {
  fresh_screen(12);
  rt::set_dest(rt::new_image(8, 8, 32, rt::image_mode_given));
  // The arguments are signed 32-bit, so colours with the top bit set arrive as negative numbers.
  // Here that is no range error: the bits, alpha included, must be stored unchanged.
  rt::set_color(static_cast<std::int32_t>(0x80FF0000u), static_cast<std::int32_t>(0xFF123456u), 0, 3);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(static_cast<std::uint32_t>(rt::dest_image->fg_color), 0x80FF0000u);
  EXPECT_EQ(rt::dest_image->bg_color, 0xFF123456u);
  rt::reset_colors();
  EXPECT_EQ(static_cast<std::uint32_t>(rt::dest_image->fg_color), 0xFFFFFFFFu);
  EXPECT_EQ(rt::dest_image->bg_color, 0xFF000000u);
}

TEST(ResetColors, DefaultsPerMode) {
  const int modes[] = {0, 1, 2, 7, 8, 9, 10, 11, 12, 13};
  const int foreground[] = {7, 3, 1, 15, 15, 15, 3, 1, 15, 15};
  for (int i = 0; i < 10; ++i) {
    fresh_screen(modes[i]);
    // Neither value is a default in any listed mode, so a reset that skipped a field would be
    // noticed.
    rt::dest_image->fg_color = 5;
    rt::dest_image->bg_color = 1;
    rt::reset_colors();
    EXPECT_EQ(rt::dest_image->fg_color, foreground[i]) << modes[i];
    EXPECT_EQ(rt::dest_image->bg_color, 0u);
    EXPECT_EQ(rt::dest_image->draw_color, static_cast<std::uint32_t>(foreground[i]));
  }
}

TEST(SetPalette, PerModeRulesAndConversion) {
  struct palette_case {
    int mode;
    std::int32_t attribute, color;
    int error;
    int index;
    std::uint32_t after;
  };
  // Modes 11, 12 and 13 take six bits per channel with red in the lowest byte, and store red
  // highest with alpha 0: 0x010203 has red 3, green 2, blue 1 and becomes 0x000C0804. Modes 0 and
  // 9 take an EGA number up to 63, modes 1, 2 and 7 a standard colour number. Mode 10 keeps the
  // number itself, up to 8, in the entry four above the attribute, so attribute 3 changes entry 7.
  const palette_case cases[] = {
      {12, 2, 0, 0, 2, 0x00000000},
      {12, 258, 0, 0, 2, 0x00000000},  // attribute reduced to 8 bits
      {12, 1, 63, 0, 1, 0x00FF0000},   // full red
      {12, 1, 0x3F3F3F, 0, 1, 0x00FFFFFF},
      {12, 1, 0x3F0000, 0, 1, 0x000000FF},  // full blue
      {12, 1, 0x002000, 0, 1, 0x00008200},  // 32 * 4.0635 - 0.5 = 129.5 -> 130
      {12, 1, 21, 0, 1, 0x00550000},        // 85.33 - 0.5 -> 85
      {12, 1, 1, 0, 1, 0x00040000},         // 3.56 -> 4
      {12, 1, 64, 5, 1, 0xFF0000AA},        // bit 6 set
      {12, 16, 0, 5, 0, 0xFF000000},
      {12, -1, 0, 5, 0, 0xFF000000},  // 255 is beyond mode 12's 16 attributes
      {13, 255, 0x010203, 0, 255, 0x000C0804},
      {11, 1, 0, 0, 1, 0x00000000},
      {11, 2, 0, 5, 1, 0x00FFFFFF},
      {10, 3, 8, 0, 7, 8},
      {10, 4, 0, 5, 7, 8},
      {10, 0, 9, 5, 4, 0},
      {9, 6, 63, 0, 6, 0xFFFFFFFF},
      {9, 6, 64, 5, 6, 0xFFAA5500},
      {0, 15, 20, 0, 15, 0xFFAA5500},
      {0, 16, 20, 5, 15, 0xFFFFFFFF},
      {7, 15, 1, 0, 15, 0xFF0000AA},
      {1, 3, 15, 0, 3, 0xFFFFFFFF},
      {1, 3, 16, 5, 3, 0xFFAAAAAA},
      {2, 1, 4, 0, 1, 0xFFAA0000},
      {2, 2, 4, 5, 1, 0x00FFFFFF},
  };
  for (const palette_case& c : cases) {
    fresh_screen(c.mode);
    rt::set_palette(c.attribute, c.color, rt::palette_attribute_given | rt::palette_color_given);
    EXPECT_EQ(take_error(), c.error) << "mode " << c.mode << " attribute " << c.attribute << " colour " << c.color;
    EXPECT_EQ(rt::dest_image->palette[c.index], c.after) << "mode " << c.mode << " attribute " << c.attribute;
  }
  // Every 6-bit level goes through the rounding: the ends and monotonic in between.
  std::uint32_t previous = 0;
  for (std::uint32_t level = 0; level < 64; ++level) {
    // The level sits in the red byte of the argument and comes out in bits 16 to 23; green and
    // blue are 0, so the shift leaves red alone.
    const std::uint32_t red = rt::convert_vga_color(level) >> 16;
    EXPECT_GE(red, previous);
    previous = red;
  }
  EXPECT_EQ(rt::convert_vga_color(0), 0u);
  EXPECT_EQ(previous, 255u);
}

TEST(SetPalette, NoArgumentsRestoresDefaultsAndModeThirtyTwoHasNone) {
  fresh_screen(9);
  rt::set_palette(6, 0, 3);
  EXPECT_EQ(rt::dest_image->palette[6], 0xFF000000u);
  // With no argument bits set the zeros are not read as attribute 0 and colour 0; the whole call
  // means restoring the mode's defaults.
  rt::set_palette(0, 0, 0);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(rt::dest_image->palette[6], 0xFFAA5500u);

  rt::set_dest(rt::new_image(2, 2, 32, rt::image_mode_given));
  rt::set_palette(0, 0, 3);
  // A 32-bit image has no palette to change, so giving arguments is an error.
  EXPECT_EQ(take_error(), 5);
  rt::set_palette(0, 0, 0);  // restoring does nothing on a 32-bit image
  EXPECT_EQ(take_error(), 0);
}

// Changing an entry recolours what is already drawn without touching pixel memory, because pixels
// store the index and not the colour.
TEST(SetPalette, PixelsKeepTheirIndexWhenTheirEntryChanges) {
  fresh_screen(12);
  rt::dest_image->pixels[5] = 2;
  rt::set_palette(2, 0, 3);
  EXPECT_EQ(rt::dest_image->palette[2], 0u);
  EXPECT_EQ(rt::dest_image->pixels[5], 2);
}

TEST(SetPalette, NothingWhileAnErrorIsPending) {
  fresh_screen(12);
  rt::record_error(5);
  rt::set_palette(2, 0, 3);
  rt::set_color(4, 0, 0, 1);
  // Taking the error also clears it. The code is ignored here, since what matters is that entry 2
  // and the foreground still have their mode 12 defaults.
  take_error();
  EXPECT_EQ(rt::dest_image->palette[2], 0xFF00AA00u);
  EXPECT_EQ(rt::dest_image->fg_color, 15);
}

}  // namespace
