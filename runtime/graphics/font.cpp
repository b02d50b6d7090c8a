/*
 * Turns packed glyph rows into byte-per-pixel tables, answers size and glyph queries by font
 * number, and gives fonts to images. init_fonts must run before glyph_pixels is of use, since it
 * points into the expanded tables; glyph_bits reads the packed rows directly. Each double-width
 * font shares the glyphs of its normal partner, so doubling is left to the caller. set_font checks
 * handle and font before it changes an image.
 */
#include "runtime/graphics/font.h"

#include "runtime/base/errors.h"
#include "runtime/graphics/glyph_rows.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/graphics/screen_mode.h"

namespace rt {

std::uint8_t small_glyphs[256 * 64];
std::uint8_t tall_glyphs[256 * 128];

namespace {

// Bit 0 of the loop tests 0x80, the leftmost pixel, so a row byte of 0x41 gives ink at pixels 1
// and 7 and background elsewhere.
void expand_rows(const std::uint8_t* rows, int row_count, std::uint8_t* pixels) {
  for (int row = 0; row < row_count; ++row) {
    for (int bit = 0; bit < 8; ++bit) {
      pixels[row * 8 + bit] = (rows[row] & (0x80 >> bit)) != 0 ? 0xFF : 0x00;
    }
  }
}

}  // namespace

void init_fonts() {
  expand_rows(glyph_rows_8x8, 256 * 8, small_glyphs);
  expand_rows(glyph_rows_8x16, 256 * 16, tall_glyphs);
}

bool is_builtin_font(int font) {
  switch (font) {
    case 8:
    case 9:
    case 14:
    case 15:
    case 16:
    case 17: return true;
    default: return false;
  }
}

int font_width(int font) {
  switch (font) {
    case 8:
    case 14:
    case 16: return 8;
    case 9:
    case 15:
    case 17: return 16;
    default: return 0;
  }
}

int font_height(int font) {
  switch (font) {
    case 8:
    case 9: return 8;
    case 14:
    case 15: return 14;
    case 16:
    case 17: return 16;
    default: return 0;
  }
}

int font_flags(int font) { return is_builtin_font(font) ? font_fixed_pitch : 0; }

const std::uint8_t* glyph_pixels(int font, std::uint8_t code) {
  switch (font) {
    case 8:
    case 9: return small_glyphs + code * 64;
    case 14:
    // A 14-line font drops the first and last of the 16 rows. For code 65 the glyph starts at 65 *
    // 128 + 8 = 8328.
    case 15: return tall_glyphs + code * 128 + glyph_row_stride;  // rows 1 to 14
    case 16:
    case 17: return tall_glyphs + code * 128;
    default: return nullptr;
  }
}

const std::uint8_t* glyph_bits(int font, std::uint8_t code) {
  switch (font) {
    case 8:
    case 9: return glyph_rows_8x8 + code * 8;
    case 14:
    case 15: return glyph_rows_8x16 + code * 16 + 1;  // rows 1 to 14
    case 16:
    case 17: return glyph_rows_8x16 + code * 16;
    default: return nullptr;
  }
}

void set_font(int font, int handle, int handle_given) {
  if (error_pending()) return;
  int slot = dest_slot;
  if (handle_given != 0) {
    slot = resolve_handle(handle);
    // resolve_handle has already recorded the error.
    if (slot == 0) return;
  }
  image_record* image = image_slot(slot);
  if (image == nullptr) {
    record_error(error_code::invalid_handle);
    return;
  }
  // Loading fonts from files is not supported: only the built-in font numbers name a font.
  if (!is_builtin_font(font)) {
    record_error(error_code::invalid_handle);
    return;
  }
  if (image->is_text != 0 && (font_flags(font) & font_fixed_pitch) == 0) {
    record_error(error_code::illegal_function_call);
    return;
  }
  if (image->is_text != 0 && (image->flags & is_page) != 0) {
    // The frame composer sizes text frames by the font: keep it away while every page changes.
    begin_screen_change();
    // The text view stays as it is: the row count of a text image does not depend on its font.
    for_each_page([font](image_record& page) { page.font = font; });
    screen_changed.store(0);
    end_screen_change();
    return;
  }
  apply_font(font, image);
  if (image == display_image.load()) screen_changed.store(0);
}

}  // namespace rt
