// The built-in fonts: two code page 437 glyph tables expanded to one byte per pixel, and the six
// font numbers drawn from them.
//
//   font  width  height  glyphs
//   8     8      8       small table
//   14    8      14      tall table, rows 1 to 14 of each glyph
//   16    8      16      tall table
//   9, 15, 17            8, 14, 16 drawn twice as wide (every pixel twice)
//
// A glyph pixel byte is 0x00 (background) or 0xFF (ink); rows are 8 bytes apart.
#pragma once

#include <cstdint>

namespace rt {

// The working tables, filled by init_fonts: 256 glyphs of 8 x 8 and of 8 x 16 pixel bytes.
extern std::uint8_t small_glyphs[256 * 64];
extern std::uint8_t tall_glyphs[256 * 128];

// Expands the packed glyph rows into the working tables (start-up, before the first screen).
void init_fonts();

// Flag of a fixed-pitch font, the only kind a text screen can use.
inline constexpr int font_fixed_pitch = 16;

// Bytes from one glyph row to the next in the working tables.
inline constexpr int glyph_row_stride = 8;

// Whether `font` is one of the six built-in fonts.
bool is_builtin_font(int font);

// Glyph width and height in pixels (16 wide for 9, 15 and 17); 0 for a font that does not exist.
int font_width(int font);
int font_height(int font);

// The font's flags word (font_fixed_pitch for the built-in fonts); 0 for a font that does not exist.
int font_flags(int font);

// The first pixel byte of the glyph of `code` in a built-in font; its rows are glyph_row_stride
// bytes apart and 8 pixels wide (a double-width font repeats each pixel). Null for other fonts.
const std::uint8_t* glyph_pixels(int font, std::uint8_t code);

// The same glyph as packed rows (glyph_rows.h): one byte per row, the most significant bit the
// leftmost pixel, before any doubling; a glyph's rows follow one another and the glyphs follow in
// code order. Null for other fonts.
const std::uint8_t* glyph_bits(int font, std::uint8_t code);

// Gives an image a font: the dest_image when `handle_given` is 0, otherwise the image or page named
// by `handle`. Error 258 for a font that does not exist or an invalid handle, error 5 for a font
// that is not fixed-pitch on a text image. A font change of the text screen applies to all its
// pages (with the screen-change hand-over); any other image gets the font with its cursor at the
// top left and its text view reset.
void set_font(int font, int handle, int handle_given);

}  // namespace rt
