/*
 * Renders one image record in full into a 32-bit picture for a given moment. picture_of_page
 * empties the result, then picks a route by page kind: text is drawn cell by cell, palette indices
 * are converted through a colour table built for that moment, and direct pixels are copied as they
 * are. Each route sizes the picture before writing into it.
 */
#include "runtime/host/frame/page_picture.h"

#include <cstring>

#include "runtime/graphics/font.h"
#include "runtime/graphics/mode_facts.h"
#include "runtime/graphics/palette.h"
#include "runtime/host/frame/private/page_kind.h"
#include "runtime/host/frame/private/palette_convert.h"
#include "runtime/host/frame/private/text_cells.h"

namespace rt {

namespace {

// Sizes the picture, keeping its memory: every pixel is written afterwards.
void size_picture(picture& shown, int width, int height) {
  shown.width = width;
  shown.height = height;
  shown.pixels.resize(static_cast<std::size_t>(width) * height);
}

// The palette a palette page is shown with: its used entries, the rest black; in mode 10 entries
// 0 to 3 are the blinking colours that entries 4 to 7 name, in this moment's phase.
void shown_palette(const image_record& page, picture_moment moment, std::uint32_t (&colors)[256]) {
  // Clearing first leaves zero in the entries past the used ones, and in the whole table when the
  // page has no palette.
  std::memset(colors, 0, sizeof colors);
  if (page.palette == nullptr) return;
  const int entries = palette_entries(page.color_bits);
  std::memcpy(colors, page.palette, static_cast<std::size_t>(entries) * sizeof(std::uint32_t));
  if (page.compat_mode == 10) {
    text_cells::mode10_shown_colors(page.palette, blink_phase_of(page, moment), colors);
  }
}

// A text page's width and height count cells, so 80 by 25 cells of 8 by 16 give 640 by 400 pixels.
// Without a drawable cell or a palette it returns false before sizing, and the picture stays
// empty.
bool picture_of_text(const image_record& page, picture_moment moment, picture& shown) {
  const text_cells::cell_size cell = text_cells::cell_size_of(page.font);
  if (!cell.drawn() || page.palette == nullptr) return false;
  const int columns = page.width;
  const int rows = page.height;
  size_picture(shown, columns * cell.width, rows * cell.height);
  const text_cells::text_look look = text_cells::look_of_text(
      page.font, cell, page.palette, text_cells::cursor_setting_of(page), rows, blink_phase_of(page, moment));
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < columns; ++col) {
      // Each cell takes two elements: at 80 columns, row 1, column 3 starts at (80 + 3) * 2 = 166.
      const std::size_t at = (static_cast<std::size_t>(row) * columns + col) * 2;
      text_cells::draw_cell(shown.pixels.data(), shown.width, look, col, row, page.pixels[at], page.pixels[at + 1]);
    }
  }
  return true;
}

void picture_of_palette_page(const image_record& page, picture_moment moment, picture& shown) {
  std::uint32_t colors[256];
  shown_palette(page, moment, colors);
  size_picture(shown, page.width, page.height);
  compose::convert_indices(page.pixels, shown.pixels.data(), shown.pixels.size(), colors);
}

void picture_of_direct_page(const image_record& page, picture& shown) {
  size_picture(shown, page.width, page.height);
  std::memcpy(shown.pixels.data(), page.pixels, shown.pixels.size() * sizeof(std::uint32_t));
}

}  // namespace

bool picture_of_page(const image_record& page, picture_moment moment, picture& shown) {
  // Reset before any check, so that a false return leaves a 0 by 0 picture.
  shown.width = shown.height = 0;
  shown.pixels.clear();  // keeps its memory for the next picture
  if (page.pixels == nullptr) return false;
  switch (kind_of_page(page)) {
    case page_kind::text: return picture_of_text(page, moment, shown);
    case page_kind::direct: picture_of_direct_page(page, shown); return true;
    case page_kind::palette: picture_of_palette_page(page, moment, shown); return true;
  }
  return false;
}

}  // namespace rt
