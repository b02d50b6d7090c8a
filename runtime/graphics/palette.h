// Palettes and colour: the built-in colour tables, the default palette of each mode, and the
// colour and palette operations on dest_image.
//
// A palette entry is 0xAARRGGBB, blue in the low byte. Palette pixels and text attributes are
// indices into the image's 256-entry palette.
#pragma once

#include <cstdint>

namespace rt {

struct image_record;

// The default 256-colour table (6-bit levels scaled to 8 bits), alpha 0xFF. Built by init_palettes.
extern std::uint32_t vga_palette[256];
// The 64 colours of the 6-bit EGA colour numbers, alpha 0xFF. Built by init_palettes.
extern std::uint32_t ega_palette[64];
// Mode 10's nine colour numbers in each of the two blink phases, without alpha:
// mode10_colors[phase][n] is level(n / 3) in phase 0 and level(n % 3) in phase 1, where the
// levels are 0x000000, 0x808080 and 0xFFFFFF.
extern std::uint32_t mode10_colors[2][9];

// Builds the three tables (start-up, before the first screen is made).
void init_palettes();

// Writes the defaults of the image's mode into its palette; entries the mode does not name stay
// as they are. Nothing for an image without a palette (mode 32).
void load_default_palette(image_record* image);

// Restores dest_image's default foreground and background colours; draw_color follows.
void reset_colors();

// Bits of set_color's `given` mask.
inline constexpr int color_fg_given = 1;
inline constexpr int color_bg_given = 2;
inline constexpr int color_border_given = 4;

// Sets dest_image's foreground and background (in some modes a palette entry) by the rules of its
// mode. Error 5, with nothing changed, for a value out of range or a border where the mode has none.
void set_color(std::int32_t foreground, std::int32_t background, std::int32_t border, int given);

// Bits of set_palette's `given` mask.
inline constexpr int palette_attribute_given = 1;
inline constexpr int palette_color_given = 2;

// With `given` 0 restores dest_image's default palette; otherwise sets the entry of `attribute`
// (low 8 bits) to `color` by the rules of dest_image's mode. Error 5 for values out of range and
// on a 32-bit image.
void set_palette(std::int32_t attribute, std::int32_t color, int given);

// A 6-bit VGA colour (red + 256 * green + 65536 * blue, components 0 to 63) as a palette entry
// with alpha 0. The colour must already be checked.
std::uint32_t convert_vga_color(std::uint32_t color);

}  // namespace rt
