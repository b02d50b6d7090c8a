#include "runtime/text/print.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

#include "runtime/base/errors.h"
#include "runtime/base/threads.h"
#include "runtime/core/strings.h"
#include "runtime/graphics/font.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/plot.h"
#include "runtime/text/clear_screen.h"
#include "runtime/text/private/print_grid.h"

namespace rt {

namespace {

// Whether control characters act instead of being drawn. Program thread only.
bool interpret_controls = true;

constexpr int bell_pause_ms = 250;
constexpr int tab_stop = 8;
constexpr int print_zone_columns = 14;

const std::uint8_t* bytes_of(const string_desc* text) { return reinterpret_cast<const std::uint8_t*>(text->data); }

// Whether the cursor's column is a cell that lies wholly inside the image.
bool cursor_cell_fits(const image_record& image) {
  if (image.is_text != 0) return image.cursor_col <= print_detail::grid_columns(image);
  const int cell_width = font_width(image.font);
  return (image.cursor_col - 1) * cell_width <= image.width - cell_width;
}

// The last column whose cell cursor_cell_fits accepts: a column fits exactly when it is no
// greater (INT_MAX when every column does, as for a font that does not exist).
int last_fitting_column(const image_record& image) {
  if (image.is_text != 0) return print_detail::grid_columns(image);
  const int cell_width = font_width(image.font);
  if (cell_width <= 0) return std::numeric_limits<int>::max();
  // (column - 1) * cell_width <= width - cell_width, with the division rounding down.
  const int room = image.width - cell_width;
  const int whole = room >= 0 ? room / cell_width : -((-room + cell_width - 1) / cell_width);
  return whole + 1;
}

// The 8 mask bytes of each packed glyph row, 0xFF where the row has ink, pixel 0 (the most
// significant bit) in the lowest byte: the word a row's 8 pixels are written from. The table
// (2 KiB) and the packed rows (6 KiB) stay in the first-level cache where the expanded glyphs
// (48 KiB) do not.
struct row_masks {
  std::uint64_t single[256];
  std::uint64_t doubled[256][2];  // each pixel twice: pixels 0 to 7, then 8 to 15
};

constexpr row_masks make_row_masks() {
  row_masks masks{};
  for (int bits = 0; bits < 256; ++bits) {
    std::uint64_t single = 0;
    std::uint64_t doubled[2] = {0, 0};
    for (int x = 0; x < 8; ++x) {
      if ((bits & (0x80 >> x)) == 0) continue;
      single |= std::uint64_t{0xFF} << (8 * x);
      doubled[x / 4] |= std::uint64_t{0xFFFF} << (16 * (x % 4));
    }
    masks.single[bits] = single;
    masks.doubled[bits][0] = doubled[0];
    masks.doubled[bits][1] = doubled[1];
  }
  return masks;
}

// The words are stored as they are: byte 0 lands on the leftmost pixel on a little-endian machine.
static_assert(std::endian::native == std::endian::little);
constexpr row_masks glyph_row_masks = make_row_masks();

// Writes 8 pixels: ink where `mask` has 0xFF, paper elsewhere; in a transparent print mode the
// pixels it does not draw keep what they had.
template <bool opaque>
void land_row(std::uint8_t* target, std::uint64_t mask, std::uint64_t ink, std::uint64_t paper, std::uint64_t drawn_ink,
              std::uint64_t drawn_paper) {
  std::uint64_t value = (mask & ink) | (~mask & paper);
  if constexpr (!opaque) {
    std::uint64_t old;
    std::memcpy(&old, target, sizeof old);
    const std::uint64_t written = (mask & drawn_ink) | (~mask & drawn_paper);
    value = (value & written) | (old & ~written);
  }
  std::memcpy(target, &value, sizeof value);
}

// The 8 pixel bytes of each packed glyph row for one pair of opaque ink and paper bytes: what an
// opaque print of 8-pixel cells stores, one load per glyph row. Kept for the colours printed last
// (program thread: the only one that prints).
struct colored_rows {
  bool valid = false;
  std::uint64_t ink = 0;
  std::uint64_t paper = 0;
  std::uint64_t single[256];
};

const std::uint64_t* colored_rows_for(std::uint64_t ink, std::uint64_t paper) {
  thread_local colored_rows rows;
  if (!rows.valid || rows.ink != ink || rows.paper != paper) {
    for (int bits = 0; bits < 256; ++bits) {
      const std::uint64_t mask = glyph_row_masks.single[bits];
      rows.single[bits] = (mask & ink) | (~mask & paper);
    }
    rows.ink = ink;
    rows.paper = paper;
    rows.valid = true;
  }
  return rows.single;
}

// The cells of one row, glyph row by glyph row, each glyph row's pixels from the mask table; a
// glyph's packed rows are `bits_stride` bytes apart.
template <bool opaque, bool doubled, std::size_t bits_stride>
void land_cells(std::uint8_t* origin, std::size_t stride, const std::uint8_t* bits_base, const std::uint8_t* codes,
                int count, int cell_height, std::uint64_t ink, std::uint64_t paper, std::uint64_t drawn_ink,
                std::uint64_t drawn_paper) {
  constexpr int cell_width = doubled ? 16 : 8;
  const std::uint64_t* colored = opaque && !doubled ? colored_rows_for(ink, paper) : nullptr;
  for (int y = 0; y < cell_height; ++y) {
    std::uint8_t* target = origin + static_cast<std::size_t>(y) * stride;
    const std::uint8_t* bits_row = bits_base + y;
    for (int k = 0; k < count; ++k, target += cell_width) {
      const std::uint8_t bits = bits_row[codes[k] * bits_stride];
      if constexpr (doubled) {
        land_row<opaque>(target, glyph_row_masks.doubled[bits][0], ink, paper, drawn_ink, drawn_paper);
        land_row<opaque>(target + 8, glyph_row_masks.doubled[bits][1], ink, paper, drawn_ink, drawn_paper);
      } else if constexpr (opaque) {
        std::memcpy(target, &colored[bits], 8);
      } else {
        land_row<opaque>(target, glyph_row_masks.single[bits], ink, paper, drawn_ink, drawn_paper);
      }
    }
  }
}

// Characters of one row of cells, all wholly inside a palette image, drawn glyph row by glyph
// row, 8 pixels at a time: each glyph row's mask bytes come from its packed row through the mask
// table, the pixels it writes are the ink or paper bytes the print mode draws, the others keep
// what they had.
void draw_whole_cells_8bit(image_record& image, const std::uint8_t* codes, int count, int first_column) {
  const int cell_width = font_width(image.font);
  const int cell_height = font_height(image.font);
  const std::uint8_t* bits_base = glyph_bits(image.font, 0);
  const bool tall = glyph_bits(image.font, 1) - bits_base == 16;  // else 8 packed rows a glyph
  constexpr std::uint64_t every_byte = 0x0101010101010101u;
  const std::uint64_t ink =
      every_byte * static_cast<std::uint8_t>(static_cast<std::uint32_t>(image.fg_color) & image.color_mask);
  const std::uint64_t paper = every_byte * static_cast<std::uint8_t>(image.bg_color & image.color_mask);
  const bool draw_ink = (image.print_mode & 1) != 0;
  const bool draw_paper = (image.print_mode & 2) != 0;
  if (!draw_ink && !draw_paper) return;
  const std::uint64_t drawn_ink = draw_ink ? ~std::uint64_t{0} : 0;
  const std::uint64_t drawn_paper = draw_paper ? ~std::uint64_t{0} : 0;
  const bool opaque = draw_ink && draw_paper;
  const bool doubled = cell_width == 16;

  const std::size_t stride = image.width;
  std::uint8_t* origin = image.pixels + static_cast<std::size_t>(image.cursor_row - 1) * cell_height * stride +
                         static_cast<std::size_t>(first_column - 1) * cell_width;
  const auto land = [&](auto opaque_form, auto doubled_form) {
    constexpr bool is_opaque = decltype(opaque_form)::value;
    constexpr bool is_doubled = decltype(doubled_form)::value;
    if (tall) {
      land_cells<is_opaque, is_doubled, 16>(origin, stride, bits_base, codes, count, cell_height, ink, paper, drawn_ink,
                                            drawn_paper);
    } else {
      land_cells<is_opaque, is_doubled, 8>(origin, stride, bits_base, codes, count, cell_height, ink, paper, drawn_ink,
                                           drawn_paper);
    }
  };
  using yes = std::true_type;
  using no = std::false_type;
  if (opaque) {
    doubled ? land(yes{}, yes{}) : land(yes{}, no{});
  } else {
    doubled ? land(no{}, yes{}) : land(no{}, no{});
  }
}

// One character into the cell at `column` of the cursor row. Only the part of the cell inside
// the image is drawn: an image narrower or lower than one cell, or a cursor left outside the grid,
// never writes past the pixel memory.
void draw_into_cell_at(image_record& image, std::uint8_t code, int column) {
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

  const int x_first = x0 < 0 ? -x0 : 0;
  const int x_end = x0 + cell_width > image.width ? image.width - x0 : cell_width;
  const int y_first = y0 < 0 ? -y0 : 0;
  const int y_end = y0 + cell_height > image.height ? image.height - y0 : cell_height;

  if (image.bytes_per_pixel == 1) {
    const auto ink_byte = static_cast<std::uint8_t>(ink & image.color_mask);
    const auto paper_byte = static_cast<std::uint8_t>(paper & image.color_mask);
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

// Draws `count` characters into the cells from `first_column` on along the cursor row, the cursor
// itself left where it is. Cells wholly inside a palette image go 8 pixels at a time; any other
// cell is drawn alone, cut to the image.
void draw_run(image_record& image, const std::uint8_t* codes, int count, int first_column) {
  if (image.pixels == nullptr || count <= 0) return;
  if (image.is_text == 0 && image.bytes_per_pixel == 1 && glyph_bits(image.font, 0) != nullptr) {
    const int cell_width = font_width(image.font);
    const int cell_height = font_height(image.font);
    const long long x0 = static_cast<long long>(first_column - 1) * cell_width;
    const long long y0 = static_cast<long long>(image.cursor_row - 1) * cell_height;
    if (x0 >= 0 && x0 + static_cast<long long>(count) * cell_width <= image.width && y0 >= 0 &&
        y0 + cell_height <= image.height) {
      draw_whole_cells_8bit(image, codes, count, first_column);
      return;
    }
  }
  for (int k = 0; k < count; ++k) draw_into_cell_at(image, codes[k], first_column + k);
}

void draw_into_cell(image_record& image, std::uint8_t code) { draw_run(image, &code, 1, image.cursor_col); }

// Prints a run of characters drawn as glyphs, advancing as each one would: characters go along
// the line up to its last fitting cell, where the line ends (`line_goes_on`: more bytes follow
// the run, or the caller ends the line, or more of the run is left) or is held at the last column.
// The cells of one line are drawn together and the cursor moves once per line. Returns whether
// the last character ended the line by wrapping.
bool put_run(image_record& image, const std::uint8_t* codes, std::int64_t count, bool line_goes_on) {
  bool wrapped = false;
  while (count > 0) {
    const int column = image.cursor_col;
    const int last_fitting = last_fitting_column(image);
    // Characters drawn on this line: up to and including the last fitting cell, at least one; and
    // no column past the cursor's largest value, where the cursor wraps round as it would one
    // character at a time.
    std::int64_t on_line = last_fitting >= column ? static_cast<std::int64_t>(last_fitting) - column + 1 : 1;
    on_line = std::min<std::int64_t>({on_line, count, std::int64_t{32768} - column});
    draw_run(image, codes, static_cast<int>(on_line), column);
    image.cursor_col = static_cast<std::int16_t>(column + on_line);
    codes += on_line;
    count -= on_line;
    wrapped = false;
    if (cursor_cell_fits(image)) continue;
    if (count > 0 || line_goes_on) {
      print_detail::advance_line(image);
      wrapped = true;
    } else {
      image.cursor_col = static_cast<std::int16_t>(print_detail::last_column(image));
      image.line_end_hold = 1;
    }
  }
  return wrapped;
}

// Draws one character and advances, as a run of one.
bool put_character(image_record& image, std::uint8_t code, bool line_goes_on) {
  return put_run(image, &code, 1, line_goes_on);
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
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 28:
    case 29:
    case 30:
    case 31: return true;
    default: return false;
  }
}

// How many characters a line takes from column 1 before it wraps: the cells for which
// cursor_cell_fits holds, at least one (a cell wider than the image still takes a character);
// 0 when lines never wrap (a graphics font of no width).
std::int64_t characters_per_line(const image_record& image) {
  const int last = last_fitting_column(image);
  if (last == std::numeric_limits<int>::max()) return 0;
  return std::max(last, 1);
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

// Whether the scroll's clearing of the bottom row replaces what was there. On a 32-bit image
// with blending on, a background that is not fully opaque blends over the old row instead, so
// a little of every line printed stays in the rows scrolled in after it.
bool scroll_clear_replaces(const image_record& image) {
  return image.bytes_per_pixel != 4 || image.blend_off != 0 || (image.bg_color >> 24) == 0xFFu;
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
  if (!scroll_clear_replaces(image)) return 0;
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

  bool wrapped = false;          // the last character ended the line by wrapping
  std::int64_t control_at = -1;  // the next control character at or after i, once looked up
  for (std::int64_t i = 0; i < length; ++i) {
    if (image.cursor_col == 1 && image.cursor_row == image.bottom_row) {
      if (control_at < i) control_at = next_control(bytes, i, length);
      i += characters_scrolled_away(image, control_at - i);
    }
    const std::uint8_t code = bytes[i];
    if (!interpret_controls || !is_control_character(code)) {
      // The run of characters drawn as glyphs that starts here, printed as one.
      std::int64_t end = i + 1;
      while (end < length && (!interpret_controls || !is_control_character(bytes[end]))) ++end;
      wrapped = put_run(image, bytes + i, end - i, end < length || end_line);
      i = end - 1;
      continue;
    }
    const bool line_goes_on = i + 1 < length || end_line;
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
