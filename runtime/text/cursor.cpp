/*
 * Places the text cursor, sets its shape and sets the rows of the text view, all on the current
 * destination image. locate_cursor first judges its arguments together, then enlarges the start-up
 * text screen if the row calls for it, and only then stores the position and shape. A refused call
 * therefore leaves the image as it was. Cursor rows are checked against the view that
 * set_text_view stores, and a new view sends the cursor back to its first row.
 */
#include "runtime/text/cursor.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/base/errors.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/text/private/print_grid.h"

namespace rt {

namespace {

constexpr int start_screen_columns = 80;
constexpr int start_screen_rows = 25;
constexpr int extended_rows = 50;
constexpr int extended_font = 8;  // the font of an 80 by 50 text screen

// Holds only for a page still at 80 by 25, so the extension happens once: afterwards the height is
// 50 and rows 26 to 50 pass or fail by the ordinary checks.
bool can_extend_start_screen(const image_record& image, int row) {
  return auto_extend_rows && image.is_text != 0 && (image.flags & is_page) != 0 &&
         image.width == start_screen_columns && image.height == start_screen_rows && row > start_screen_rows &&
         row <= extended_rows;
}

// Gives every page of the start-up text screen 50 rows: the 25 rows it has, then empty cells
// (space, attribute 7). Colours, cursor and cursor shape stay; the view becomes rows 1 to 49.
// The page memory is replaced, so the frame composer is kept away meanwhile.
bool extend_start_screen() {
  // A cell takes two bytes, the character and then its attribute: 80 * 25 * 2 = 4000 bytes before
  // and 8000 after.
  const std::size_t old_bytes = static_cast<std::size_t>(start_screen_columns) * start_screen_rows * 2;
  const std::size_t new_bytes = static_cast<std::size_t>(start_screen_columns) * extended_rows * 2;

  // Memory for all pages is obtained before any page is touched, so a failure can free it and
  // leave the screen unchanged. Null entries in the list are harmless to free.
  bool allocated = true;
  std::vector<std::uint8_t*> memory;
  for_each_page([&](image_record&) {
    auto* cells = static_cast<std::uint8_t*>(std::malloc(new_bytes));
    if (cells == nullptr) allocated = false;
    memory.push_back(cells);
  });
  if (!allocated) {
    for (std::uint8_t* cells : memory) std::free(cells);
    return false;
  }

  begin_screen_change();
  // Buffers are matched to pages by position, so this walk must visit the same pages as the first
  // one.
  std::size_t next = 0;
  for_each_page([&](image_record& page) {
    std::uint8_t* cells = memory[next++];
    std::memcpy(cells, page.pixels, old_bytes);
    for (std::size_t i = old_bytes; i < new_bytes; i += 2) {
      cells[i] = 32;
      cells[i + 1] = 7;
    }
    // The old cells are freed only after the copy, and only if the page owned them. The new ones
    // come from malloc, so the page must be marked as their owner.
    if ((page.flags & owns_pixels) != 0) std::free(page.pixels);
    page.pixels = cells;
    page.flags |= owns_pixels;
    page.height = extended_rows;
    page.font = extended_font;
    page.top_row = 1;
    page.bottom_row = extended_rows - 1;
  });
  screen_changed.store(0);
  end_screen_change();
  return true;
}

// Parts whose bit is not set keep their value. The narrowing casts lose nothing because
// locate_cursor has already limited the values to 0 or 1 and 0 to 31.
void store_cursor_shape(image_record& image, int visible, int start, int end, int given) {
  if ((given & locate_visible_given) != 0) image.cursor_visible = static_cast<std::uint8_t>(visible);
  if ((given & locate_start_given) != 0) image.cursor_start = static_cast<std::uint8_t>(start);
  if ((given & locate_end_given) != 0) image.cursor_end = static_cast<std::uint8_t>(end);
}

}  // namespace

void locate_cursor(int row, int column, int visible, int start, int end, int given) {
  if (error_pending() || dest_image == nullptr) return;
  image_record& image = *dest_image;
  const bool row_given = (given & locate_row_given) != 0;
  const bool column_given = (given & locate_column_given) != 0;
  const int rows = print_detail::grid_rows(image);

  bool extend = false;
  bool valid = true;
  if (column_given && (column < 1 || column > print_detail::grid_columns(image))) valid = false;
  if ((given & locate_visible_given) != 0 && visible != 0 && visible != 1) valid = false;
  if ((given & locate_start_given) != 0 && (start < 0 || start > 31)) valid = false;
  if ((given & locate_end_given) != 0 && (end < 0 || end > 31)) valid = false;
  if (row_given) {
    const bool in_view = row >= image.top_row && row <= image.bottom_row && row <= rows;
    // The image's last row can be reached even when the view ends above it: with a view of 1 to 24
    // on 25 rows, row 25 is accepted.
    const bool last_row = row >= image.top_row && row == rows;
    if (!in_view && !last_row) {
      // `valid` already covers the column and shape here, so a call with a bad column cannot
      // enlarge the screen. Row 30 on the start-up screen gets here and asks for the extension;
      // row 51 is an error.
      if (valid && row >= image.top_row && can_extend_start_screen(image, row)) {
        extend = true;
      } else {
        valid = false;
      }
    }
  }
  if (!valid) {
    record_error(error_code::illegal_function_call);
    return;
  }
  // The extension changes the page records in place, so `image` stays usable, but `rows` still
  // holds the old count afterwards.
  if (extend && !extend_start_screen()) {
    record_error(error_code::out_of_memory);
    return;
  }

  if (row_given) image.cursor_row = static_cast<std::int16_t>(row);
  if (column_given) image.cursor_col = static_cast<std::int16_t>(column);
  // Moving the cursor drops a held line end. A call that changes only the shape keeps it, marked
  // as 2; if none is held, the value stays 0.
  if (row_given || column_given) {
    image.line_end_hold = 0;
  } else if (image.line_end_hold != 0) {
    image.line_end_hold = 2;
  }

  const int shape_given = given & (locate_visible_given | locate_start_given | locate_end_given);
  if (shape_given == 0) return;
  // Pages share one cursor shape, so it is stored in all of them; another image keeps its own.
  if ((image.flags & is_page) != 0) {
    for_each_page([&](image_record& page) { store_cursor_shape(page, visible, start, end, shape_given); });
  } else {
    store_cursor_shape(image, visible, start, end, shape_given);
  }
}

void set_text_view(int top, int bottom, int given) {
  if (error_pending() || dest_image == nullptr) return;
  image_record& image = *dest_image;
  const int rows = print_detail::grid_rows(image);
  // With nothing given, `top` and `bottom` are ignored and the view becomes the whole grid, with a
  // bottom row of at least 1 even if the grid has no rows.
  if (given != 0) {
    if (top < 1 || top > bottom || bottom > rows) {
      record_error(error_code::illegal_function_call);
      return;
    }
    image.top_row = static_cast<std::int16_t>(top);
    image.bottom_row = static_cast<std::int16_t>(bottom);
    image.cursor_row = static_cast<std::int16_t>(top);
  } else {
    image.top_row = 1;
    image.bottom_row = static_cast<std::int16_t>(rows > 0 ? rows : 1);
    image.cursor_row = 1;
  }
  image.cursor_col = 1;
  image.line_end_hold = 0;
}

}  // namespace rt
