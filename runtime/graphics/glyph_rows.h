// The built-in code page 437 glyph tables as packed rows: one byte per glyph row, the most
// significant bit the leftmost pixel, 256 glyphs in code order.
#pragma once

#include <cstdint>

namespace rt {

extern const std::uint8_t glyph_rows_8x8[256 * 8];
extern const std::uint8_t glyph_rows_8x16[256 * 16];

}  // namespace rt
