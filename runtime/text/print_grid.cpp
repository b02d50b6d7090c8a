/*
 * Maps character cells to image memory for the printing code, for text images (two bytes a cell,
 * code then attribute) and graphics images (cells as large as the font's). The grid size comes
 * from the image and its font; advance_line uses it to keep the scroll inside the pixels, then has
 * fill_text_rows blank the row that came free. Rows and columns count from 1, pixels from 0.
 */
#include "runtime/text/private/print_grid.h"

#include <algorithm>
#include <cstring>

#include "runtime/graphics/font.h"
#include "runtime/graphics/lines.h"

namespace rt::print_detail {

namespace {

constexpr std::uint8_t space_code = 32;

std::size_t row_bytes(const image_record& image) {
  return static_cast<std::size_t>(image.width) * image.bytes_per_pixel;
}

}  // namespace

void fill_pixels(image_record& image, int x1, int y1, int x2, int y2, std::uint32_t color) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, image.width - 1);
  y2 = std::min(y2, image.height - 1);
  if (x1 > x2 || y1 > y2 || image.pixels == nullptr) return;
  fill_rect(x1, y1, x2, y2, color);
}

// A graphics image 640 pixels wide with an 8-pixel font has 80 columns. A font without a width
// gives 0, which also avoids dividing by zero.
int grid_columns(const image_record& image) {
  if (image.is_text != 0) return std::min<int>(image.width, largest_text_cells);
  const int cell = font_width(image.font);
  return cell > 0 ? std::min<int>(image.width / cell, largest_text_cells) : 0;
}

int grid_rows(const image_record& image) {
  if (image.is_text != 0) return std::min<int>(image.height, largest_text_cells);
  const int cell = font_height(image.font);
  return cell > 0 ? std::min<int>(image.height / cell, largest_text_cells) : 0;
}

// At least 1, so a cursor put here stays on a valid column even when the image is narrower than
// one cell.
int last_column(const image_record& image) { return std::max(1, grid_columns(image)); }

// Foreground bit 16 becomes the blink bit 128. Foreground 20 on background 1 gives 128 + 16 + 4 =
// 148.
std::uint8_t cell_attribute(std::int32_t foreground, std::uint32_t background) {
  const std::uint32_t blink = (foreground & 16) != 0 ? 128u : 0u;
  return static_cast<std::uint8_t>(blink | (background & 7u) << 4 | (foreground & 15));
}

void fill_text_rows(image_record& image, int first_row, int last_row, std::uint32_t color) {
  first_row = std::max(first_row, 1);
  if (image.pixels == nullptr) return;
  if (image.is_text != 0) {
    last_row = std::min(last_row, static_cast<int>(image.height));
    if (first_row > last_row) return;
    const std::uint8_t attribute = cell_attribute(image.fg_color, color);
    std::uint8_t* cell = image.pixels + static_cast<std::size_t>(first_row - 1) * image.width * 2;
    const std::size_t cells = static_cast<std::size_t>(last_row - first_row + 1) * image.width;
    for (std::size_t i = 0; i < cells; ++i, cell += 2) {
      cell[0] = space_code;
      cell[1] = attribute;
    }
    return;
  }
  const int cell_height = font_height(image.font);
  if (cell_height <= 0) return;
  const int y1 = (first_row - 1) * cell_height;
  // Inclusive last pixel row: row 25 at 16 pixels a row covers 384 to 399.
  const int y2 = std::min(last_row * cell_height, static_cast<int>(image.height)) - 1;
  fill_pixels(image, 0, y1, image.width - 1, y2, color);
}

void advance_line(image_record& image) {
  image.cursor_col = 1;
  image.cursor_row = static_cast<std::int16_t>(image.cursor_row + 1);
  if (image.cursor_row <= image.bottom_row) return;
  // A cursor that stood below the view also lands on its bottom row, and the view still scrolls.
  image.cursor_row = image.bottom_row;
  if (image.pixels == nullptr) return;

  // Rows top + 1 .. bottom move up by one row; the move stays inside the image even if the view
  // reaches past its last whole row.
  const int rows = grid_rows(image);
  const int top = std::max<int>(image.top_row, 1);
  const int bottom = std::min<int>(image.bottom_row, rows);
  if (top < bottom) {
    const std::size_t cell_rows = image.is_text != 0 ? 1 : static_cast<std::size_t>(font_height(image.font));
    const std::size_t text_row_bytes = cell_rows * row_bytes(image);
    std::uint8_t* destination = image.pixels + static_cast<std::size_t>(top - 1) * text_row_bytes;
    // Source and destination overlap by all but one row, hence memmove. The bottom row is filled
    // only afterwards, or its text would be lost before it moved up.
    std::memmove(destination, destination + text_row_bytes, static_cast<std::size_t>(bottom - top) * text_row_bytes);
  }
  fill_text_rows(image, image.bottom_row, image.bottom_row, image.bg_color);
}

}  // namespace rt::print_detail
