// Drawing one cell of a text screen into a 32-bit picture: the glyph in its two colours, a
// blinking foreground in the blink's off phase, and the text cursor's lines over it; the size of
// the cells, where the cursor shows, and the blinking colours of mode 10. Shared by the frame
// composer and the whole-page pictures of a replay, so that both show a page alike: each reads
// the page its own way, then draws every cell through draw_cell.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/graphics/font.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/palette.h"
#include "runtime/host/frame/compose_frame.h"

namespace rt::text_cells {

// The size of a text screen's cells in pixels: its font's glyphs. Zero for a font the host has no
// glyphs for (a loaded font): a screen in it is not drawn.
struct cell_size {
  int width;
  int height;
  bool drawn() const { return width != 0 && height != 0; }
};
inline cell_size cell_size_of(int font) { return {font_width(font), font_height(font)}; }

// The text cursor as the page holds it: its cell (1-based), whether it is on, its scan lines and
// whether it is held at the end of a line.
struct cursor_setting {
  int col;
  int row;
  int visible;
  int start;
  int end;
  int line_end_hold;
};
inline cursor_setting cursor_setting_of(const image_record& page) {
  return {page.cursor_col,   page.cursor_row, page.cursor_visible,
          page.cursor_start, page.cursor_end, page.line_end_hold};
}

// The cell where the cursor shows: its own, but a cursor held at the end of a line shows at the
// start of the next one. 0-based.
struct cursor_cell {
  int col;
  int row;
};
inline cursor_cell shown_cursor_cell(int cursor_col, int cursor_row, int line_end_hold, int rows) {
  if (line_end_hold == 2 && cursor_row - 1 < rows - 1) return {0, cursor_row};
  return {cursor_col - 1, cursor_row - 1};
}

// Mode 10's four attributes blink between two colours: `shown[0]` to `shown[3]` become the
// colours that `palette[4]` to `palette[7]` name, in blink `phase`.
inline void mode10_shown_colors(const std::uint32_t* palette, int phase, std::uint32_t* shown) {
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t number_of_color = palette[4 + i];
    shown[i] = number_of_color < 9 ? mode10_colors[phase][number_of_color] : 0;
  }
}

// The palette indices of a cell's foreground and background: bits 0-3 and 4-6 of its attribute;
// with bit 7 (blink) the foreground takes the background's colour in blink phase 1.
struct cell_indices {
  int fg;
  int bg;
};
inline cell_indices cell_color_indices(std::uint8_t attribute, int blink_phase) {
  int fg = attribute & 15;
  const int bg = (attribute >> 4) & 7;
  if ((attribute & 0x80) != 0 && blink_phase == 1) fg = bg;
  return {fg, bg};
}

// Draws `glyph` (font rows of glyph_row_stride bytes, 8 pixels wide; a cell 16 pixels wide shows
// each pixel twice) at cell (col, row) of a picture `stride` pixels wide.
inline void draw_glyph(std::uint32_t* pixels, int stride, int col, int row, int cell_width, int cell_height,
                       const std::uint8_t* glyph, std::uint32_t fg, std::uint32_t bg) {
  std::uint32_t* origin =
      pixels + static_cast<std::size_t>(row) * cell_height * stride + static_cast<std::size_t>(col) * cell_width;
  const bool doubled = cell_width == 16;
  for (int y = 0; y < cell_height; ++y) {
    const std::uint8_t* glyph_row = glyph + y * glyph_row_stride;
    std::uint32_t* out = origin + static_cast<std::size_t>(y) * stride;
    if (doubled) {
      for (int x = 0; x < 8; ++x) {
        const std::uint32_t color = glyph_row[x] != 0 ? fg : bg;
        out[2 * x] = color;
        out[2 * x + 1] = color;
      }
    } else {
      for (int x = 0; x < 8; ++x) out[x] = glyph_row[x] != 0 ? fg : bg;
    }
  }
}

// Draws the cursor's lines for scan lines `start` to `end` over cell (col, row) in `color`.
inline void draw_cursor(std::uint32_t* pixels, int stride, int col, int row, int cell_width, int cell_height, int start,
                        int end, std::uint32_t color) {
  const cursor_lines lines = text_cursor_lines(start, end, cell_height);
  for (int i = 0; i < lines.count; ++i) {
    const int line = lines.first + i;
    if (line < 0 || line >= cell_height) continue;
    std::uint32_t* out = pixels + (static_cast<std::size_t>(row) * cell_height + line) * stride +
                         static_cast<std::size_t>(col) * cell_width;
    for (int x = 0; x < cell_width; ++x) out[x] = color;
  }
}

// What every cell of one picture of a text screen shares: the font and its cell size, the
// palette the attributes index, the blink phase, and the cursor's cell and lines.
struct text_look {
  int font;
  cell_size cell;
  const std::uint32_t* palette;  // 16 entries at least
  int blink_phase;
  cursor_cell cursor;  // the cell the cursor shows over (0-based)
  bool cursor_shows;   // on, and in the half of the blink where it shows
  int cursor_start;    // its scan lines
  int cursor_end;
};

// The look of a text screen of `rows` rows in `font` (cells of `cell`), coloured by `palette`
// (which must outlive the look), with `cursor`, in blink phase `blink_phase`. The cursor blinks
// with the attributes: it shows in phase 1.
inline text_look look_of_text(int font, cell_size cell, const std::uint32_t* palette, const cursor_setting& cursor,
                              int rows, int blink_phase) {
  return {font,
          cell,
          palette,
          blink_phase,
          shown_cursor_cell(cursor.col, cursor.row, cursor.line_end_hold, rows),
          cursor.visible != 0 && blink_phase == 1,
          cursor.start,
          cursor.end};
}

// Draws cell (col, row) of a picture `stride` pixels wide: the character's glyph in the
// attribute's colours (a blinking one in this phase), and the cursor's lines over it in the
// foreground's colour when it is the cursor's cell and the cursor shows.
inline void draw_cell(std::uint32_t* pixels, int stride, const text_look& look, int col, int row,
                      std::uint8_t character, std::uint8_t attribute) {
  const cell_indices colors = cell_color_indices(attribute, look.blink_phase);
  draw_glyph(pixels, stride, col, row, look.cell.width, look.cell.height, glyph_pixels(look.font, character),
             look.palette[colors.fg], look.palette[colors.bg]);
  if (look.cursor_shows && col == look.cursor.col && row == look.cursor.row) {
    draw_cursor(pixels, stride, col, row, look.cell.width, look.cell.height, look.cursor_start, look.cursor_end,
                look.palette[attribute & 15]);
  }
}

}  // namespace rt::text_cells
