/*
 * Looks up the fixed properties of an image mode in one constant table and gives the palette size
 * for a colour depth.
 */
#include "runtime/graphics/mode_facts.h"

namespace rt {

namespace {

// The limits below also bound array indexes: set_color uses a mode 9 background to index
// ega_palette, which has 64 entries, so 63 cannot be raised alone.
constexpr std::uint32_t any = 0xFFFFFFFFu;  // a limit every 32-bit value meets

// clang-format off
constexpr mode_facts mode_table[] = {
//  mode bits bytes font  foreground   background   fg limit bg limit  page
    {0,   16,  2,   16,   7,           0,           31,      15,       0,   0},
    {1,   2,   1,   8,    3,           0,           15,      any,      320, 200},
    {2,   1,   1,   8,    1,           0,           1,       15,       640, 200},
    {7,   4,   1,   8,    15,          0,           15,      15,       320, 200},
    {8,   4,   1,   8,    15,          0,           15,      15,       640, 200},
    {9,   4,   1,   14,   15,          0,           15,      63,       640, 350},
    {10,  2,   1,   14,   3,           0,           3,       8,        640, 350},
    {11,  1,   1,   16,   1,           0,           1,       1,        640, 480},
    {12,  4,   1,   16,   15,          0,           15,      15,       640, 480},
    {13,  8,   1,   8,    15,          0,           255,     255,      320, 200},
    {256, 8,   1,   16,   15,          0,           255,     255,      0,   0},
    {32,  32,  4,   16,   0xFFFFFFFFu, 0xFF000000u, any,     any,      0,   0},
};
// clang-format on

}  // namespace

// The row is static constant data, so the pointer stays valid and is not the caller's to free.
const mode_facts* facts_of_mode(int mode) {
  for (const mode_facts& facts : mode_table) {
    if (facts.mode == mode) return &facts;
  }
  return nullptr;
}

// 4 bits give 1 << 4 = 16 entries.
int palette_entries(int color_bits) { return color_bits >= 8 ? 256 : 1 << color_bits; }

}  // namespace rt
