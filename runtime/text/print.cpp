#include "runtime/text/print.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "runtime/base/errors.h"
#include "runtime/base/threads.h"
#include "runtime/core/strings.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/plot.h"
#include "runtime/text/clear_screen.h"
#include "runtime/graphics/font.h"
#include "runtime/text/private/print_grid.h"

namespace rt {

namespace {

// Whether control characters act instead of being drawn. Program thread only.
bool interpret_controls = true;

constexpr int bell_pause_ms = 250;
constexpr int tab_stop = 8;
constexpr int print_zone_columns = 14;

const std::uint8_t* bytes_of(const string_desc* text) {
  return reinterpret_cast<const std::uint8_t*>(text->data);
}

// Whether the cursor's column is a cell that lies wholly inside the image.
bool cursor_cell_fits(const image_record& image) {
  if (image.is_text != 0) return image.cursor_col <= image.width;
  const int cell_width = font_width(image.font);
  return (image.cursor_col - 1) * cell_width <= image.width - cell_width;
}

void draw_into_cell(image_record& image, std::uint8_t code) {
  if (image.pixels == nullptr) return;
  const int column = image.cursor_col;
  const int row = image.cursor_row;
  if (image.is_text != 0) {
    if (column < 1 || column > image.width || row < 1 || row > image.height) return;
    std::uint8_t* cell = image.pixels + (static_cast<std::size_t>(row - 1) * image.width + (column - 1)) * 2;
    cell[0] = code;
    cell[1] = print_detail::cell_attribute(image.fg_color, image.bg_color);
    return;
  }
  const std::uint8_t* glyph = glyph_pixels(image.font, code);
  if (glyph == nullptr) return;
  const int cell_width = font_width(image.font);
  const int cell_height = font_height(image.font);
  const int pixel_step = cell_width > 8 ? 2 : 1;  // double-width fonts draw each glyph pixel twice
  const int x0 = (column - 1) * cell_width;
  const int y0 = (row - 1) * cell_height;
  const bool draw_ink = (image.print_mode & 1) != 0;
  const bool draw_paper = (image.print_mode & 2) != 0;
  const auto ink = static_cast<std::uint32_t>(image.fg_color);
  const std::uint32_t paper = image.bg_color;

  // Only the part of the cell inside the image is drawn: an image narrower or lower than one
  // cell, or a cursor left outside the grid, never writes past the pixel memory.
  const int x_first = x0 < 0 ? -x0 : 0;
  const int x_end = x0 + cell_width > image.width ? image.width - x0 : cell_width;
  const int y_first = y0 < 0 ? -y0 : 0;
  const int y_end = y0 + cell_height > image.height ? image.height - y0 : cell_height;

  if (image.bytes_per_pixel == 1) {
    const auto ink_byte = static_cast<std::uint8_t>(ink & image.color_mask);
    const auto paper_byte = static_cast<std::uint8_t>(paper & image.color_mask);
    if (draw_ink && draw_paper && pixel_step == 1) {
      // Both kinds of pixel: glyph bytes are 0x00 or 0xFF, so they select ink or paper directly.
      for (int gy = y_first; gy < y_end; ++gy) {
        const std::uint8_t* source = glyph + gy * glyph_row_stride;
        std::uint8_t* target = image.pixels + static_cast<std::size_t>(y0 + gy) * image.width + x0;
        for (int gx = x_first; gx < x_end; ++gx) {
          target[gx] = static_cast<std::uint8_t>((source[gx] & ink_byte) | (~source[gx] & paper_byte));
        }
      }
      return;
    }
    for (int gy = y_first; gy < y_end; ++gy) {
      const std::uint8_t* source = glyph + gy * glyph_row_stride;
      std::uint8_t* target = image.pixels + static_cast<std::size_t>(y0 + gy) * image.width + x0;
      for (int gx = x_first; gx < x_end; ++gx) {
        if (source[gx / pixel_step] != 0) {
          if (draw_ink) target[gx] = ink_byte;
        } else if (draw_paper) {
          target[gx] = paper_byte;
        }
      }
    }
    return;
  }
  if (image.bytes_per_pixel != 4) return;
  for (int gy = y_first; gy < y_end; ++gy) {
    const std::uint8_t* source = glyph + gy * glyph_row_stride;
    for (int gx = x_first; gx < x_end; ++gx) {
      if (source[gx / pixel_step] != 0) {
        if (draw_ink) plot_pixel(x0 + gx, y0 + gy, ink);
      } else if (draw_paper) {
        plot_pixel(x0 + gx, y0 + gy, paper);
      }
    }
  }
}

// Draws one character and advances. When the next cell would not fit, the line either ends now
// (`line_goes_on`: more bytes follow, or the caller ends the line) or is held at the last column.
// Returns whether the line ended here.
bool put_character(image_record& image, std::uint8_t code, bool line_goes_on) {
  draw_into_cell(image, code);
  image.cursor_col = static_cast<std::int16_t>(image.cursor_col + 1);
  if (cursor_cell_fits(image)) return false;
  if (line_goes_on) {
    print_detail::advance_line(image);
    return true;
  }
  image.cursor_col = static_cast<std::int16_t>(print_detail::last_column(image));
  image.line_end_hold = 1;
  return false;
}

void move_right(image_record& image) {
  const int columns = print_detail::last_column(image);
  if (image.cursor_row >= image.bottom_row && image.cursor_col >= columns) return;
  image.cursor_col = static_cast<std::int16_t>(image.cursor_col + 1);
  if (image.cursor_col > columns) {
    image.cursor_col = 1;
    image.cursor_row = static_cast<std::int16_t>(image.cursor_row + 1);
  }
}

bool row_inside_view_below_top(const image_record& image) {
  return image.cursor_row > image.top_row && image.cursor_row <= image.bottom_row;
}

void move_left(image_record& image) {
  if (image.cursor_col != 1) {
    image.cursor_col = static_cast<std::int16_t>(image.cursor_col - 1);
  } else if (row_inside_view_below_top(image)) {
    image.cursor_col = static_cast<std::int16_t>(print_detail::last_column(image));
    image.cursor_row = static_cast<std::int16_t>(image.cursor_row - 1);
  }
}

void move_up(image_record& image) {
  if (row_inside_view_below_top(image)) image.cursor_row = static_cast<std::int16_t>(image.cursor_row - 1);
}

void move_down(image_record& image) {
  if (image.cursor_row >= image.top_row && image.cursor_row < image.bottom_row) {
    image.cursor_row = static_cast<std::int16_t>(image.cursor_row + 1);
  }
}

bool is_control_character(std::uint8_t code) {
  switch (code) {
    case 7: case 9: case 10: case 11: case 12: case 13: case 28: case 29: case 30: case 31:
      return true;
    default:
      return false;
  }
}

// How many characters a line takes from column 1 before it wraps: the cells for which
// cursor_cell_fits holds, at least one (a cell wider than the image still takes a character);
// 0 when lines never wrap (a graphics font of no width).
std::int64_t characters_per_line(const image_record& image) {
  if (image.is_text != 0) return std::max<int>(image.width, 1);
  const int cell_width = font_width(image.font);
  if (cell_width <= 0) return 0;
  return std::max(image.width / cell_width, 1);
}

// Whether any of the eight bytes of `word` is below 32 (where every control character lies).
bool has_byte_below_32(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  constexpr std::uint64_t highs = 0x8080808080808080u;
  return ((word - 32 * ones) & ~word & highs) != 0;
}

// The first byte from `from` on that is a control character to act on; `length` when none is.
// Eight bytes are looked at together while none of them is below 32.
std::int64_t next_control(const std::uint8_t* bytes, std::int64_t from, std::int64_t length) {
  if (!interpret_controls) return length;
  std::int64_t i = from;
  for (;;) {
    while (length - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, sizeof word);
      if (has_byte_below_32(word)) break;
      i += 8;
    }
    const std::int64_t stop = std::min(i + 8, length);
    for (; i < stop; ++i) {
      if (is_control_character(bytes[i])) return i;
    }
    if (i >= length) return length;
  }
}

// Of a run of `run` characters (no control among them) about to be printed, how many can go
// unprinted because nothing of them would be left to see: whole lines, when the cursor stands at
// column 1 of the view's bottom row. There each line is drawn on the bottom row (cleared by the
// scroll before it) and ends with a scroll that moves the view up a row; once the view's V rows
// have scrolled by after a line, no pixel of it, nor of anything in the view before it, remains.
// So all but the last V whole lines, and what follows them, are skipped; one character more is
// kept after those V lines so that the last of them surely wraps. This keeps a long string from
// taking time in proportion to its length (a quarter of a microsecond a character in mode 12);
// only the look for control characters goes through it all.
std::int64_t characters_scrolled_away(const image_record& image, std::int64_t run) {
  if (image.cursor_col != 1 || image.cursor_row != image.bottom_row || image.top_row < 1 ||
      image.top_row > image.bottom_row || image.bottom_row > print_detail::grid_rows(image)) {
    return 0;
  }
  const std::int64_t line = characters_per_line(image);
  if (line == 0) return 0;
  const std::int64_t view_rows = image.bottom_row - image.top_row + 1;
  const std::int64_t kept = view_rows * line + 1;
  if (run <= kept) return 0;
  return (run - kept) / line * line;
}

void print_to_console(const std::uint8_t* bytes, std::int64_t length, bool end_line) {
  const void* zero = length > 0 ? std::memchr(bytes, 0, static_cast<std::size_t>(length)) : nullptr;
  const std::size_t count = zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes)
                                            : static_cast<std::size_t>(length > 0 ? length : 0);
  if (count > 0) std::fwrite(bytes, 1, count, stdout);
  if (end_line) {
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
}

}  // namespace

namespace print_detail {

void print_bytes(const std::uint8_t* bytes, std::int64_t length, bool end_line) {
  if (dest_image == nullptr) return;
  image_record& image = *dest_image;
  if (image.is_console != 0) {
    print_to_console(bytes, length, end_line);
    return;
  }
  if (image.line_end_hold != 0) {
    if (length > 0) {
      image.line_end_hold = 0;
      advance_line(image);
    } else if (end_line) {
      image.line_end_hold = 0;
    }
  }

  bool wrapped = false;  // the last character ended the line by wrapping
  std::int64_t control_at = -1;  // the next control character at or after i, once looked up
  for (std::int64_t i = 0; i < length; ++i) {
    if (image.cursor_col == 1 && image.cursor_row == image.bottom_row) {
      if (control_at < i) control_at = next_control(bytes, i, length);
      i += characters_scrolled_away(image, control_at - i);
    }
    const std::uint8_t code = bytes[i];
    const bool line_goes_on = i + 1 < length || end_line;
    if (!interpret_controls || !is_control_character(code)) {
      wrapped = put_character(image, code, line_goes_on);
      continue;
    }
    wrapped = false;
    switch (code) {
      case 28: move_right(image); break;
      case 29: move_left(image); break;
      case 30: move_up(image); break;
      case 31: move_down(image); break;
      case 12: clear_screen(0, 0, 0); break;
      case 11:
        image.cursor_col = 1;
        image.cursor_row = image.top_row;
        break;
      case 9:
        // Spaces up to and including the next column that is a multiple of 8; each space wraps
        // like any printed character, the last one only if more follows or the line ends. On an
        // image narrower than one tab stop no column is a multiple of 8: the tab ends when its
        // spaces wrap, so it fills the rest of the line instead of going round for ever.
        for (;;) {
          const bool last_space = image.cursor_col % tab_stop == 0;
          wrapped = put_character(image, ' ', !last_space || line_goes_on);
          if (last_space || (wrapped && print_detail::last_column(image) < tab_stop)) break;
        }
        break;
      case 7: sleep_ms(bell_pause_ms); break;
      case 10:
      case 13: advance_line(image); break;
      default: break;
    }
  }
  if (end_line && !wrapped) advance_line(image);
}

}  // namespace print_detail

void print_string(const string_desc* text, int new_line) {
  if (error_pending() || text == nullptr) return;
  print_detail::print_bytes(bytes_of(text), text->length, new_line != 0);
}

void new_line() {
  if (error_pending() || dest_image == nullptr) return;
  print_detail::advance_line(*dest_image);
}

std::int64_t print_width(const string_desc* text) {
  if (error_pending() || dest_image == nullptr || text == nullptr) return 0;
  if (dest_image->is_text != 0) return text->length;
  return static_cast<std::int64_t>(text->length) * font_width(dest_image->font);
}

void fit_on_line(const string_desc* text) {
  if (error_pending() || dest_image == nullptr || text == nullptr) return;
  image_record& image = *dest_image;
  if (image.is_console != 0 || image.line_end_hold != 0 || image.cursor_col == 1) return;
  const bool overflows =
      image.is_text != 0
          ? static_cast<std::int64_t>(image.cursor_col) + text->length - 1 > image.width
          : static_cast<std::int64_t>(image.cursor_col - 1) * font_width(image.font) + print_width(text) > image.width;
  if (overflows) print_detail::advance_line(image);
}

void next_print_zone() {
  if (error_pending() || dest_image == nullptr) return;
  image_record& image = *dest_image;
  static constexpr std::uint8_t space = ' ';
  if (image.is_console != 0) {
    // The console keeps no cursor to count zones with: one space separates the items.
    print_detail::print_bytes(&space, 1, false);
    return;
  }
  if (image.line_end_hold != 0) {
    image.line_end_hold = 0;
    print_detail::advance_line(image);
    return;
  }
  const int columns = print_detail::grid_columns(image);
  for (;;) {
    print_detail::print_bytes(&space, 1, false);
    const int column = image.cursor_col;
    if ((column - 1) % print_zone_columns == 0 && column <= columns - (print_zone_columns - 1)) return;
    if (column == 1 || column >= print_detail::last_column(image)) return;
  }
}

void draw_character(std::uint8_t code) {
  if (error_pending() || dest_image == nullptr) return;
  draw_into_cell(*dest_image, code);
}

void set_control_characters(int value) {
  if (error_pending()) return;
  interpret_controls = value != 2;
}

bool control_characters_interpreted() { return interpret_controls; }

}  // namespace rt
