// The facts of every mode an image can have, in one table: the text mode 0, the screen modes 1,
// 2 and 7 to 13, and the image modes 256 (8-bit palette) and 32 (32-bit colour).
//
// Image set-up, the default colours, the colour limits and the screen pages all read it, so a
// mode's facts are said once.
#pragma once

#include <cstdint>

namespace rt {

struct mode_facts {
  int mode;
  std::uint8_t color_bits;       // bits of a pixel's colour: 1, 2, 4, 8, 16 (text cells) or 32
  std::uint8_t bytes_per_pixel;  // 1 palette index, 2 text cell, 4 32-bit colour
  std::int32_t font;             // the font a new image of the mode starts with
  std::uint32_t fg_color;        // the default foreground (and the first draw_color)
  std::uint32_t bg_color;        // the default background
  std::uint32_t fg_limit;        // the largest foreground set_color accepts
  std::uint32_t bg_limit;        // the largest background set_color accepts
  std::uint16_t page_width;      // a screen page's pixels; 0 where the mode is no pixel screen mode
  std::uint16_t page_height;
};

// The facts of `mode`, or null when no image can have that mode.
const mode_facts* facts_of_mode(int mode);

// The colour mask of `color_bits` bits: all ones from 32 bits up.
constexpr std::uint32_t color_mask_of(int color_bits) {
  return color_bits >= 32 ? 0xFFFFFFFFu : (1u << color_bits) - 1;
}

// The palette entries a page of `color_bits` bits shows its pixels through: one per colour up to
// 8 bits, all 256 from 8 bits up (a text screen's cells and a 32-bit page keep 256 as well).
int palette_entries(int color_bits);

}  // namespace rt
