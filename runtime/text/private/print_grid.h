// The character grid of an image and the cell-level work shared by printing, the cursor
// operations and clearing: grid size, text attributes, advancing to a new line with scrolling,
// and filling whole text rows. Program thread only; the image passed is always dest_image, and
// nothing here looks at pending_error (the public operations do that).
#pragma once

#include <cstdint>

#include "runtime/graphics/image.h"

namespace rt::print_detail {

// Columns and rows of whole character cells: a text image counts cells already, a graphics
// image divides its pixels by the font's cell size (0 when the font is unknown).
int grid_columns(const image_record& image);
int grid_rows(const image_record& image);

// The last column, at least 1, where a held line end keeps the cursor.
int last_column(const image_record& image);

// The attribute byte of a text cell: blink (bit 4 of the foreground) as 128, the background
// (0 to 7) times 16, the foreground's low four bits.
std::uint8_t cell_attribute(std::int32_t foreground, std::uint32_t background);

// Fills the pixel rectangle (x1, y1)-(x2, y2), inclusive and cut to the image, as a filled box
// does (fill_rect): palette pixels take the colour under color_mask, 32-bit pixels are blended.
void fill_pixels(image_record& image, int x1, int y1, int x2, int y2, std::uint32_t color);

// Fills the 1-based text rows first..last (clamped to the image) with `color`: a text image gets
// spaces in the attribute of its foreground on that background, a graphics image gets every pixel
// of those cell rows, across the full width.
void fill_text_rows(image_record& image, int first_row, int last_row, std::uint32_t color);

// Cursor to column 1 of the next row; below the view bottom the view scrolls up one row, its
// bottom row is cleared to the background colour and the cursor stays on the view bottom.
void advance_line(image_record& image);

// Prints `length` bytes at the cursor of dest_image as print_string does.
void print_bytes(const std::uint8_t* bytes, std::int64_t length, bool end_line);

}  // namespace rt::print_detail
