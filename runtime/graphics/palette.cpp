/*
 * Builds the shared colour tables and uses them to set an image's default palette, its default
 * colours and single colours or palette entries. init_palettes has to run first, since the tables
 * are zero until then. What a palette entry holds depends on the mode: usually a colour, but in
 * mode 10 entries 4 to 7 hold colour numbers from 0 to 8, the range of the second index of
 * mode10_colors. set_color and set_palette check their arguments before storing, so a refused call
 * leaves the image unchanged.
 */
#include "runtime/graphics/palette.h"

#include <cmath>

#include "runtime/base/errors.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/mode_facts.h"

namespace rt {

std::uint32_t vga_palette[256];
std::uint32_t ega_palette[64];
std::uint32_t mode10_colors[2][9];

namespace {

// Adding half the divisor before the integer division rounds to the nearest value: level 16 gives
// (8160 + 63) / 126 = 65.
constexpr std::uint32_t level_8bit(int level6) {
  // round(v * 255 / 63); the quotient is never an exact half.
  return static_cast<std::uint32_t>((level6 * 255 * 2 + 63) / (63 * 2));
}

constexpr std::uint32_t rgb6(int red, int green, int blue) {
  return level_8bit(red) << 16 | level_8bit(green) << 8 | level_8bit(blue);
}

// The default 256-colour table as constant data: the 16 standard colours, a grey ramp, nine runs
// of 24 hues and eight blacks.
struct vga_table {
  std::uint32_t entries[256] = {};

  constexpr vga_table() {
    constexpr std::uint32_t standard[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) entries[i] = standard[i];
    constexpr int greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i) entries[16 + i] = rgb6(greys[i], greys[i], greys[i]);
    constexpr int runs[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    int index = 32;
    for (const auto& level : runs) {
      // Each run is a closed loop of six legs with four steps each; a leg stops one step short of
      // its end level because the next leg starts there. In the first run entry 32 is (0, 0, 63),
      // blue, and entry 36 is (63, 0, 63), magenta. Nine runs of 24 fill entries 32 to 247.
      const int up[4] = {level[0], level[1], level[2], level[3]};
      const int down[4] = {level[4], level[3], level[2], level[1]};
      const int lo = level[0];
      const int hi = level[4];
      for (int i = 0; i < 4; ++i) entries[index++] = rgb6(up[i], lo, hi);    // red up, to magenta
      for (int i = 0; i < 4; ++i) entries[index++] = rgb6(hi, lo, down[i]);  // blue down, to red
      for (int i = 0; i < 4; ++i) entries[index++] = rgb6(hi, up[i], lo);    // green up, to yellow
      for (int i = 0; i < 4; ++i) entries[index++] = rgb6(down[i], hi, lo);  // red down, to green
      for (int i = 0; i < 4; ++i) entries[index++] = rgb6(lo, hi, up[i]);    // blue up, to cyan
      for (int i = 0; i < 4; ++i) entries[index++] = rgb6(lo, down[i], hi);  // green down
    }
    // Entries 248 to 255 stay black.
  }
};

constexpr vga_table vga_constants;

// The low three bits add 0xAA and the high three 0x55 to blue, green and red. Number 20 is 16 + 4,
// so green gets 0x55 and red 0xAA: 0xAA5500.
constexpr std::uint32_t ega_color(int n) {
  std::uint32_t blue = (n & 1 ? 0xAA : 0) + (n & 8 ? 0x55 : 0);
  std::uint32_t green = (n & 2 ? 0xAA : 0) + (n & 16 ? 0x55 : 0);
  std::uint32_t red = (n & 4 ? 0xAA : 0) + (n & 32 ? 0x55 : 0);
  return red << 16 | green << 8 | blue;
}

constexpr std::uint32_t mode10_level[3] = {0x000000, 0x808080, 0xFFFFFF};

// EGA colour numbers of the 16 default attributes of mode 9.
constexpr int mode9_defaults[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The mode-10 colour numbers of the four default attributes.
constexpr std::uint32_t mode10_defaults[4] = {0, 4, 6, 8};

}  // namespace

void init_palettes() {
  // The constant colours carry no alpha, so full alpha is added here.
  for (int i = 0; i < 256; ++i) vga_palette[i] = vga_constants.entries[i] | 0xFF000000u;
  for (int i = 0; i < 64; ++i) ega_palette[i] = ega_color(i) | 0xFF000000u;
  for (int n = 0; n < 9; ++n) {
    // A colour number is two base-3 digits, one level for each row: number 5 gives 5 / 3 = 1,
    // grey, in row 0 and 5 % 3 = 2, white, in row 1.
    mode10_colors[0][n] = mode10_level[n / 3];
    mode10_colors[1][n] = mode10_level[n % 3];
  }
}

// Writes only the entries the mode has defaults for; the others keep their old values.
void load_default_palette(image_record* image) {
  if (image == nullptr || image->palette == nullptr || image->compat_mode == 32) return;
  std::uint32_t* palette = image->palette;
  switch (image->compat_mode) {
    case 1:
      palette[0] = vga_palette[0];
      palette[1] = vga_palette[3];
      palette[2] = vga_palette[5];
      palette[3] = vga_palette[7];
      break;
    case 2:
    case 11:
      palette[0] = 0x00000000;
      palette[1] = 0x00FFFFFF;
      break;
    case 9:
      for (int i = 0; i < 16; ++i) palette[i] = ega_palette[mode9_defaults[i]];
      break;
    case 10:
      // These are colour numbers, not colours, and entries 0 to 3 are not touched.
      for (int i = 0; i < 4; ++i) palette[4 + i] = mode10_defaults[i];
      break;
    case 13:
    case 256:
      for (int i = 0; i < 256; ++i) palette[i] = vga_palette[i];
      break;
    default:  // 0, 7, 8, 12
      for (int i = 0; i < 16; ++i) palette[i] = vga_palette[i];
      break;
  }
}

void reset_colors() {
  if (error_pending()) return;
  image_record* image = dest_image;
  if (image == nullptr) return;
  const mode_facts* facts = facts_of_mode(image->compat_mode);
  if (facts == nullptr) return;
  // fg_color is signed, so the 0xFFFFFFFF of mode 32 is stored as -1; the drawing code casts it
  // back to unsigned.
  image->fg_color = static_cast<std::int32_t>(facts->fg_color);
  image->bg_color = facts->bg_color;
  image->draw_color = facts->fg_color;
}

void set_color(std::int32_t foreground, std::int32_t background, std::int32_t border, int given) {
  if (error_pending()) return;
  image_record* image = dest_image;
  if (image == nullptr || (given & (color_fg_given | color_bg_given | color_border_given)) == 0) return;
  const bool has_fg = (given & color_fg_given) != 0;
  const bool has_bg = (given & color_bg_given) != 0;
  const bool has_border = (given & color_border_given) != 0;
  (void)border;  // the border colour of mode 0 is accepted and has no effect
  // As unsigned, a negative argument becomes a huge number and fails the limit check, except where
  // the limit is all ones: in mode 32, -1 is the colour 0xFFFFFFFF.
  const auto fg = static_cast<std::uint32_t>(foreground);
  const auto bg = static_cast<std::uint32_t>(background);
  const int mode = image->compat_mode;

  // Every check comes before anything is stored.
  const mode_facts* facts = facts_of_mode(mode);
  const std::uint32_t fg_limit = facts != nullptr ? facts->fg_limit : 255;  // largest foreground allowed
  const std::uint32_t bg_limit = facts != nullptr ? facts->bg_limit : 255;
  if ((has_border && mode != 0) || (has_fg && fg > fg_limit) || (has_bg && bg > bg_limit)) {
    record_error(error_code::illegal_function_call);
    return;
  }

  std::uint32_t* palette = image->palette;
  if (has_fg) {
    if (mode == 1) {
      // In mode 1 the foreground argument recolours entry 0 and fg_color stays as it was.
      if (palette != nullptr) palette[0] = vga_palette[fg];  // the screen background
    } else {
      image->fg_color = static_cast<std::int32_t>(fg);
    }
  }
  if (has_bg) {
    switch (mode) {
      // The limit admits values up to 15 but only three bits are kept: 12 is stored as 4.
      case 0: image->bg_color = bg & 7; break;
      case 1:
        if (palette != nullptr) {
          // Only the lowest bit counts, choosing between two sets of three colours; the odd set is
          // the one load_default_palette gives.
          const bool odd = (bg & 1) != 0;
          palette[1] = vga_palette[odd ? 3 : 2];
          palette[2] = vga_palette[odd ? 5 : 4];
          palette[3] = vga_palette[odd ? 7 : 6];
        }
        break;
      case 2:
      case 7:
      case 8:
        // The background recolours entry 0 here, and bg_color keeps its value.
        if (palette != nullptr) palette[0] = vga_palette[bg];
        break;
      case 9:
        if (palette != nullptr) palette[0] = ega_palette[bg];
        break;
      case 10:
        // Stores the number itself, which the limit check has kept to 8 or less.
        if (palette != nullptr) palette[4] = bg;
        break;
      default:  // 11, 12, 13, 256, 32
        image->bg_color = bg;
        break;
    }
  }
}

// Takes red from the low byte and blue from bits 16 to 21, the reverse of the result's order,
// whose top byte is zero. For 0x00003F, level 63 scales to just under 255.5 and rounds to 255,
// giving 0xFF0000.
std::uint32_t convert_vga_color(std::uint32_t color) {
  auto convert = [](std::uint32_t level) -> std::uint32_t {
    // Exact in double: a 6-bit level times a 24-bit constant, minus a 24-bit constant.
    const double scaled = static_cast<double>(level) * 4.0634918212890625 - 0.49999991059303284;
    const double rounded = std::nearbyint(scaled);  // halves to even under the default mode
    // Level 0 scales to just above -0.5; returning here keeps a negative value from reaching the
    // unsigned cast, which would be undefined.
    if (rounded <= 0.0) return 0;
    return rounded >= 255.0 ? 255u : static_cast<std::uint32_t>(rounded);
  };
  const std::uint32_t red = convert(color & 0x3F);
  const std::uint32_t green = convert((color >> 8) & 0x3F);
  const std::uint32_t blue = convert((color >> 16) & 0x3F);
  return red << 16 | green << 8 | blue;
}

void set_palette(std::int32_t attribute, std::int32_t color, int given) {
  if (error_pending()) return;
  image_record* image = dest_image;
  if (image == nullptr) return;
  // Comes before the check for a 32-bit image or an absent palette, so restoring defaults does
  // nothing there, while setting an entry is an error.
  if (given == 0) {
    load_default_palette(image);
    return;
  }
  // Wraps before the range checks: -1 becomes 255, an entry mode 13 accepts and mode 12 refuses.
  const std::uint32_t index = static_cast<std::uint32_t>(attribute) & 0xFF;
  const auto value = static_cast<std::uint32_t>(color);
  std::uint32_t* palette = image->palette;
  if (image->compat_mode == 32 || palette == nullptr) {
    record_error(error_code::illegal_function_call);
    return;
  }
  // True when no bit lies outside the three 6-bit levels: 0x3F0000 passes, 0x400000 does not.
  const bool vga6 = (value & ~0x003F3F3Fu) == 0;
  // In each case a break leads to the shared error below the switch, and a successful store
  // returns.
  switch (image->compat_mode) {
    case 13:
    case 256:
      if (!vga6) break;
      palette[index] = convert_vga_color(value);
      return;
    case 12:
      if (index > 15 || !vga6) break;
      palette[index] = convert_vga_color(value);
      return;
    case 11:
      if (index > 1 || !vga6) break;
      palette[index] = convert_vga_color(value);
      return;
    case 10:
      if (index > 3 || value > 8) break;
      // Attributes 0 to 3 live in entries 4 to 7, as load_default_palette lays them out.
      palette[index + 4] = value;
      return;
    case 9:
    case 0:
      if (index > 15 || value > 63) break;
      // The limit of 63 is the last index of ega_palette; the cases below use only the first 16
      // colours of vga_palette.
      palette[index] = ega_palette[value];
      return;
    case 7:
    case 8:
    case 1:
      if (index > 15 || value > 15) break;
      palette[index] = vga_palette[value];
      return;
    case 2:
      if (index > 1 || value > 15) break;
      palette[index] = vga_palette[value];
      return;
    default: break;
  }
  record_error(error_code::illegal_function_call);
}

}  // namespace rt
