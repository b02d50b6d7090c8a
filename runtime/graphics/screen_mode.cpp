#include "runtime/graphics/screen_mode.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/base/threads.h"
#include "runtime/base/wakeups.h"
#include "runtime/core/journal.h"
#include "runtime/graphics/font.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/mode_facts.h"
#include "runtime/graphics/palette.h"
#include "runtime/graphics/private/image_pages.h"
#include "runtime/graphics/screen_handover.h"

namespace rt {

alignas(16) std::uint8_t text_page_memory[65536];
alignas(16) std::uint8_t mode13_memory[64000];
std::int32_t pending_columns = -1;
std::int32_t pending_rows = -1;
std::int32_t pending_font = -1;
int last_active_page = 0;
bool page0_is_program_image = false;
bool auto_extend_rows = false;
int printer_width = 80;

namespace {

// Text cells of the old screen, noted before a full change.
struct text_size {
  int columns = 0;
  int rows = 0;
};

text_size screen_text_size() {
  const image_record* page0 = image_slot(existing_page_slot(0));
  if (page0 == nullptr) return {};
  if (page0->is_text != 0) return {page0->width, page0->height};
  const int cell_width = font_width(page0->font);
  const int cell_height = font_height(page0->font);
  text_size size;
  size.columns = cell_width > 0 ? page0->width / cell_width : page0->width;
  size.rows = cell_height > 0 ? page0->height / cell_height : page0->height;
  if (size.columns < 1) size.columns = 1;
  if (size.rows < 1) size.rows = 1;
  return size;
}

// Largest number of text columns or rows (a frame of up to 16,384 pixels each way).
constexpr int max_text_cells = 1024;

int make_page0(int mode, text_size old);

// Frees every page but `keep` (pages from 1 up; page 0 is kept too); selected images that named a
// freed page select page 0.
void free_other_pages(int keep) {
  for (const auto& [page, slot] : existing_pages()) {
    if (page == 0 || slot == keep) continue;
    forget_page(page);
    select_page0_instead_of(slot);
    destroy_image(slot);
  }
}

// Resets a graphics image to its mode's defaults (which clears it) but keeps its colours, and
// gives it `font`: what set_width does to an image whose text grid changes.
void reset_keeping_colors(int slot, image_record* image, int font) {
  const std::int32_t fg = image->fg_color;
  const std::uint32_t bg = image->bg_color;
  restore_image_defaults(slot);
  image->fg_color = fg;
  image->bg_color = bg;
  image->draw_color = static_cast<std::uint32_t>(fg);
  apply_font(font, image);
}

// Frees all pages of the screen: pages from 1 up first, then page 0 (which stays with the program
// when it is a program image). Freed slots are handed out again last first, so this order decides
// the slots, and so the handles, of the pages and images made next.
void free_screen_pages() {
  for (const auto& [page, slot] : existing_pages()) {
    if (page != 0) destroy_image(slot);
  }
  if (const int page0 = existing_page_slot(0); page0 != 0) {
    if (page0_is_program_image) {
      image_slot(page0)->flags &= ~is_page;
    } else {
      destroy_image(page0);
    }
  }
  clear_page_table();
  page0_is_program_image = false;
  select_dest(0);
  select_source(0);
}

void make_text_screen(text_size old) {
  int columns = 80;
  int rows = 25;
  int font = 16;
  const bool has_columns = pending_columns != -1;
  const bool has_rows = pending_rows != -1;
  if (!has_columns && !has_rows) {
    if (old.columns == 80 && old.rows == 50) {
      rows = 50;
      font = 8;
    } else if (old.columns == 40 && old.rows == 50) {
      columns = 40;
      rows = 50;
      font = 9;
    } else if (old.columns == 80 && old.rows == 43) {
      rows = 43;
      font = 8;
    } else if (old.columns == 40 && old.rows == 43) {
      columns = 40;
      rows = 43;
      font = 9;
    } else if (old.columns == 40 && old.rows == 25) {
      columns = 40;
      font = 17;
    }
  } else if (has_columns && !has_rows) {
    columns = pending_columns;
    if (old.rows == 43) {
      rows = 43;
      font = 14;
    } else if (old.rows == 50) {
      rows = 50;
      font = 8;
    }
    if (columns == 40) ++font;
  } else if (!has_columns && has_rows) {
    rows = pending_rows;
    font = rows == 43 ? 14 : rows == 50 ? 8 : 16;
    if (old.columns == 40) {
      columns = 40;
      ++font;
    }
  } else {
    columns = pending_columns;
    rows = pending_rows;
    if (pending_font != -1) {
      font = pending_font;
    } else {
      font = rows >= 50 ? 8 : rows >= 43 ? 14 : 16;
      if (columns <= 40) ++font;
    }
  }
  if (columns == 40 && rows == 25) font = 17;
  if (columns == 80 && rows == 25) font = 16;
  pending_columns = -1;
  pending_rows = -1;
  pending_font = -1;

  std::size_t page_bytes = static_cast<std::size_t>(columns) * rows * 2;
  if (columns == 40 && rows == 25) page_bytes = 2048;
  if (columns == 80 && rows == 25) page_bytes = 4096;
  std::size_t fitting = sizeof text_page_memory / page_bytes;
  if (fitting > 8) fitting = 8;

  for (std::size_t i = 0; i < sizeof text_page_memory; i += 2) {
    text_page_memory[i] = 32;
    text_page_memory[i + 1] = 7;
  }
  ensure_page_count(8);
  for (int page = 0; page < 8; ++page) {
    const int slot = static_cast<std::size_t>(page) < fitting
                         ? create_image_record(text_page_memory + page * page_bytes, columns, rows, 0)
                         : allocate_image(columns, rows, 0);
    if (slot == 0) record_critical_error(critical_error::screen_page);
    image_record* image = image_slot(slot);
    apply_font(font, image);
    image->flags |= is_page;
    enter_page(page, slot);
  }
}

int make_page0(int mode, text_size old) {
  const mode_facts* facts = facts_of_mode(mode);
  int slot = 0;
  if (facts != nullptr && facts->page_width != 0) {
    if (mode == 13) {
      slot = create_image_record(mode13_memory, facts->page_width, facts->page_height, 13);
      std::memset(mode13_memory, 0, sizeof mode13_memory);
    } else {
      slot = allocate_image(facts->page_width, facts->page_height, mode);
    }
    // A text screen of 80 x 60 (on 480 lines) or 80 x 43 (on 350 lines) keeps its rows in the
    // 8-line font.
    const bool keeps_small_font = (facts->page_height == 480 && old.columns == 80 && old.rows == 60) ||
                                  (facts->page_height == 350 && old.columns == 80 && old.rows == 43);
    if (slot != 0 && keeps_small_font) apply_font(8, image_slot(slot));
  }
  if (slot == 0) record_critical_error(critical_error::screen_page);
  image_slot(slot)->flags |= is_page;
  enter_page(0, slot);
  return slot;
}

// The page that becomes active: default colours, and a text view of all its rows but the last
// (the cursor goes back to row 1 when it lies below them).
void reset_active_view(image_record& image) {
  reset_colors();
  image.top_row = 1;
  const int rows = text_rows(image, image.font);
  if (image.cursor_row > rows) image.cursor_row = 1;
  image.bottom_row = static_cast<std::int16_t>(rows - 1 < 1 ? 1 : rows - 1);
}

void take_graphics_state(image_record& to, const image_record& from) {
  to.clip_x1 = from.clip_x1;
  to.clip_y1 = from.clip_y1;
  to.clip_x2 = from.clip_x2;
  to.clip_y2 = from.clip_y2;
  to.view_origin_x = from.view_origin_x;
  to.view_origin_y = from.view_origin_y;
  to.last_x = from.last_x;
  to.last_y = from.last_y;
  to.coord_mode = from.coord_mode;
  to.scale_x = from.scale_x;
  to.scale_y = from.scale_y;
  to.offset_x = from.offset_x;
  to.offset_y = from.offset_y;
  to.window_x1 = from.window_x1;
  to.window_y1 = from.window_y1;
  to.window_x2 = from.window_x2;
  to.window_y2 = from.window_y2;
  to.draw_angle = from.draw_angle;
  to.draw_scale = from.draw_scale;
}

// Works out whether a given `mode` asks for a new screen: a program image other than page 0, or
// another mode, or sizes a WIDTH left pending. False when the mode is refused.
bool check_mode(int mode, int& program_image, bool& full_change) {
  if (mode < 0) {
    program_image = program_image_slot(mode);
    if (program_image == 0) {
      record_error(error_code::invalid_handle);
      return false;
    }
    const int page0 = existing_page_slot(0);
    // A page of the screen other than page 0 is freed by the change itself: it cannot become
    // the new screen.
    if (program_image != page0 && (image_slot(program_image)->flags & is_page) != 0) {
      record_error(error_code::illegal_function_call);
      return false;
    }
    full_change = program_image != page0;
  } else {
    if ((mode >= 3 && mode <= 6) || mode > 13) {
      record_error(error_code::illegal_function_call);
      return false;
    }
    const image_record* page0 = image_slot(existing_page_slot(0));
    full_change = page0 == nullptr || page0->compat_mode != mode || pending_columns != -1 || pending_rows != -1 ||
                  pending_font != -1;
  }
  return true;
}

// Whether the active or visual page asked for is not the one in use. False too when one of them
// cannot be had (resolve_handle has raised the error).
bool pages_change(bool active_given, int active_page, bool visual_given, int visual_page) {
  bool page_change = false;
  if (active_given) {
    const int slot = resolve_handle(active_page);
    if (slot == 0) return false;
    if (slot != dest_slot || slot != source_slot) page_change = true;
  }
  if (visual_given) {
    const int slot = resolve_handle(visual_page);
    if (slot == 0) return false;
    if (slot != display_slot.load()) page_change = true;
  }
  return page_change;
}

// Frees the old screen and makes the new page 0 (the program image, a text screen or a page of the
// graphics mode), which is then shown, drawn on and read from.
void make_new_screen(int mode, bool mode_given, int program_image) {
  const bool first_screen = existing_page_slot(0) == 0;
  const text_size old = screen_text_size();
  free_screen_pages();
  if (program_image != 0) {
    image_slot(program_image)->flags |= is_page;
    enter_page(0, program_image);
    page0_is_program_image = true;
  } else if (mode == 0) {
    make_text_screen(old);
  } else {
    make_page0(mode, old);
  }
  const int page0 = existing_page_slot(0);
  select_display(page0);
  select_dest(page0);
  select_source(page0);
  dest_image->draw_angle = 0.0;
  dest_image->draw_scale = 1.0;
  last_active_page = 0;
  // The function-key label line is not part of this run-time: nothing to draw again.
  // The start-up text screen may later grow to 50 rows when the cursor goes below it.
  if (first_screen && mode_given && mode == 0 && program_image == 0) auto_extend_rows = true;
}

// Makes `active_page` the page drawn on and read from. False when there is no such page: the
// screen change is ended and error 7 raised.
bool switch_active_page(int active_page) {
  const int slot = page_slot(active_page);
  if (slot == 0) {
    end_screen_change();
    record_error(error_code::out_of_memory);
    return false;
  }
  if (slot != dest_slot || slot != source_slot) {
    select_dest(slot);
    select_source(slot);
    image_record& image = *dest_image;
    reset_active_view(image);
    if (active_page != last_active_page) {
      const image_record* previous = image_slot(existing_page_slot(last_active_page));
      if (image.is_text == 0 && previous != nullptr && previous != &image) take_graphics_state(image, *previous);
    }
    last_active_page = active_page;
  }
  return true;
}

// Makes `visual_page` the page shown. False when there is no such page: the screen change is ended
// and error 7 raised.
bool switch_visual_page(int visual_page) {
  const int slot = page_slot(visual_page);
  if (slot == 0) {
    end_screen_change();
    record_error(error_code::out_of_memory);
    return false;
  }
  if (slot != display_slot.load()) select_display(slot);
  return true;
}

}  // namespace

void set_screen_mode(int mode, int color_switch, int active_page, int visual_page, int further, int given) {
  (void)color_switch;
  (void)further;
  if (error_pending()) return;
  const bool mode_given = (given & screen_mode_given) != 0;
  bool active_given = (given & screen_active_given) != 0;
  bool visual_given = (given & screen_visual_given) != 0;
  if (!(mode_given && mode == 0 && !active_given && !visual_given)) auto_extend_rows = false;

  bool full_change = false;
  int program_image = 0;
  if (mode_given && !check_mode(mode, program_image, full_change)) return;
  if ((active_given && active_page < 0) || (visual_given && visual_page < 0)) {
    record_error(error_code::illegal_function_call);
    return;
  }
  if (active_given && !visual_given) {
    visual_page = active_page;
    visual_given = true;
  }
  // Without a new screen, only a change of pages has anything to do.
  if (!full_change && !pages_change(active_given, active_page, visual_given, visual_page)) return;

  if (full_change) begin_screen_change();
  screen_changed.store(0);
  if (full_change) make_new_screen(mode, mode_given, program_image);
  if (active_given && !switch_active_page(active_page)) return;
  if (visual_given && !switch_visual_page(visual_page)) return;
  end_screen_change();
  if (full_change) journal_checkpoint();
}

namespace {

// WIDTH for the printer: a line width of 1 to 255 columns, and nothing else (error 5).
void set_printer_width(int columns, bool has_columns, bool has_rows) {
  if (has_columns && !has_rows && columns >= 1 && columns <= 255) {
    printer_width = columns;
  } else {
    record_error(error_code::illegal_function_call);
  }
}

// Whether the sizes asked of the screen can be had; false (error 5) when none is given or one is
// out of range.
bool screen_sizes_fit(int columns, int rows, bool has_columns, bool has_rows) {
  // Sizes are kept in 16 bits: larger ones are refused rather than cut short.
  if ((!has_columns && !has_rows) || (has_columns && (columns < 1 || columns > UINT16_MAX)) ||
      (has_rows && (rows < 1 || rows > UINT16_MAX))) {
    record_error(error_code::illegal_function_call);
    return false;
  }
  return true;
}

// An image of mode 32 or 256 gets new pixel memory for the columns and rows in its font's cells
// and is reset to its mode's defaults with its colours kept; a screen page loses the other pages.
void resize_image_to_cells(int slot, image_record* image, bool is_screen_page, int columns, int rows, bool has_columns,
                           bool has_rows) {
  const int cell_width = font_width(image->font) > 0 ? font_width(image->font) : 1;
  const int cell_height = font_height(image->font) > 0 ? font_height(image->font) : 1;
  const long long new_width = has_columns ? static_cast<long long>(columns) * cell_width : image->width;
  const long long new_height = has_rows ? static_cast<long long>(rows) * cell_height : image->height;
  if (new_width > UINT16_MAX || new_height > UINT16_MAX) {
    record_error(error_code::illegal_function_call);
    return;
  }
  if (new_width == image->width && new_height == image->height) return;
  const std::size_t bytes = static_cast<std::size_t>(new_width) * new_height * image->bytes_per_pixel;
  auto* memory = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
  if (memory == nullptr) {
    record_error(error_code::out_of_memory);
    return;
  }
  if (is_screen_page) {
    begin_screen_change();
    free_other_pages(slot);
  }
  if ((image->flags & owns_pixels) != 0) std::free(image->pixels);
  image->pixels = memory;
  image->flags |= owns_pixels;
  image->width = static_cast<std::uint16_t>(new_width);
  image->height = static_cast<std::uint16_t>(new_height);
  reset_keeping_colors(slot, image, image->font);
  if (is_screen_page) {
    screen_changed.store(0);
    end_screen_change();
  }
}

// A text page whose grid changes becomes a new text screen of that grid, with the font that suits
// its rows and columns.
void change_text_grid(const image_record* image, int columns, int rows, bool has_columns, bool has_rows) {
  const int new_columns = has_columns ? columns : image->width;
  const int new_rows = has_rows ? rows : image->height;
  // Eight pages of a larger text screen, and its frames, would take memory without bound.
  if (new_columns > max_text_cells || new_rows > max_text_cells) {
    record_error(error_code::illegal_function_call);
    return;
  }
  int font = new_rows >= 50 ? 8 : new_rows >= 43 ? 14 : 16;
  if (new_columns <= 40) ++font;
  if (font == image->font && new_columns == image->width && new_rows == image->height) return;
  pending_columns = new_columns;
  pending_rows = new_rows;
  pending_font = font;
  set_screen_mode(0, 0, 0, 0, 0, screen_mode_given);
}

// The font of a graphics mode whose cells divide the image into the columns and rows asked for;
// 0 when there is none.
int fitting_graphics_font(const image_record* image, int mode, int columns, int rows, bool has_columns, bool has_rows) {
  const int width = image->width;
  const int height = image->height;
  const int current_height = font_height(image->font);
  const bool columns_fit = !has_columns || width == columns * 8;
  int font = 0;
  switch (mode) {
    case 1:
    case 2:
    case 7:
    case 8:
    case 13:
      if (!has_rows || height == rows * 8) font = 8;
      break;
    case 9:
    case 10:
      if (!has_rows)
        font = current_height == 8 ? 8 : 14;
      else if (height == rows * 8)
        font = 8;
      else if (height == rows * 14)
        font = 14;
      else if (rows == 43 && height == 350)
        font = 8;
      break;
    case 11:
    case 12:
      if (!has_rows)
        font = current_height == 8 ? 8 : 16;
      else if (height == rows * 8)
        font = 8;
      else if (height == rows * 16)
        font = 16;
      break;
    default: break;
  }
  return columns_fit ? font : 0;
}

// Gives a graphics image the new `font`, which resets it to its mode's defaults with its colours
// kept; a screen page loses the other pages.
void change_graphics_font(int slot, image_record* image, bool is_screen_page, int font) {
  if (font == image->font) return;
  if (is_screen_page) {
    begin_screen_change();
    free_other_pages(slot);
  }
  reset_keeping_colors(slot, image, font);
  if (is_screen_page) {
    screen_changed.store(0);
    end_screen_change();
  }
}

// No graphics font fits: a standard text size becomes a text screen, any other size is refused
// (error 5).
void standard_text_screen(int columns, int rows, bool has_columns, bool has_rows) {
  if ((!has_columns || columns == 40 || columns == 80) && (!has_rows || rows == 25 || rows == 43 || rows == 50)) {
    pending_columns = has_columns ? columns : -1;
    pending_rows = has_rows ? rows : -1;
    pending_font = -1;
    set_screen_mode(0, 0, 0, 0, 0, screen_mode_given);
    return;
  }
  record_error(error_code::illegal_function_call);
}

}  // namespace

void set_width(int device, int columns, int rows, int given) {
  if (error_pending()) return;
  const bool has_columns = (given & width_columns_given) != 0;
  const bool has_rows = (given & width_rows_given) != 0;
  if (device == 2) {
    set_printer_width(columns, has_columns, has_rows);
    return;
  }
  if (device != 0) {
    record_error(error_code::illegal_function_call);
    return;
  }
  auto_extend_rows = false;
  if (!screen_sizes_fit(columns, rows, has_columns, has_rows)) return;
  image_record* image = dest_image;
  if (image == nullptr) {
    record_error(error_code::illegal_function_call);
    return;
  }
  const int slot = dest_slot;
  const bool is_screen_page = (image->flags & is_page) != 0;
  const int mode = image->compat_mode;

  if (mode == 32 || mode == 256) {
    // A page of the screen stands for the whole screen: page 0 (the program image the screen was
    // made from) takes the new size and the other pages go, so that no page keeps the old size.
    const int resized_slot = is_screen_page ? existing_page_slot(0) : slot;
    resize_image_to_cells(resized_slot, image_slot(resized_slot), is_screen_page, columns, rows, has_columns, has_rows);
  } else if (image->is_text != 0) {
    change_text_grid(image, columns, rows, has_columns, has_rows);
  } else if (const int font = fitting_graphics_font(image, mode, columns, rows, has_columns, has_rows); font != 0) {
    change_graphics_font(slot, image, is_screen_page, font);
  } else {
    standard_text_screen(columns, rows, has_columns, has_rows);
  }
}

void copy_page(int source, int destination) {
  if (error_pending()) return;
  auto resolve = [](int handle) {
    if (handle < 0) {
      const int slot = program_image_slot(handle);
      if (slot == 0) record_error(error_code::illegal_function_call);
      return slot;
    }
    return resolve_handle(handle);
  };
  const int from_slot = resolve(source);
  if (from_slot == 0) return;
  const int to_slot = resolve(destination);
  if (to_slot == 0 || to_slot == from_slot) return;
  const image_record* from = image_slot(from_slot);
  image_record* to = image_slot(to_slot);
  if (from->bytes_per_pixel != to->bytes_per_pixel || from->width != to->width || from->height != to->height ||
      (from->bytes_per_pixel == 1 && to->color_mask < from->color_mask)) {
    record_error(error_code::illegal_function_call);
    return;
  }
  std::memmove(to->pixels, from->pixels, static_cast<std::size_t>(from->width) * from->height * from->bytes_per_pixel);
}

}  // namespace rt
