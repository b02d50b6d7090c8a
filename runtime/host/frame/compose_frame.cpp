#include "runtime/host/frame/compose_frame.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/base/threads.h"
#include "runtime/base/wakeups.h"
#include "runtime/core/clock.h"
#include "runtime/graphics/font.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/mode_facts.h"
#include "runtime/graphics/palette.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/host/frame/latency_probe.h"
#include "runtime/host/frame/layer_order.h"
#include "runtime/host/frame/picture_moment.h"
#include "runtime/host/frame/private/page_kind.h"
#include "runtime/host/frame/private/palette_convert.h"
#include "runtime/host/frame/private/same_bytes.h"
#include "runtime/host/frame/private/text_cells.h"

namespace rt {

std::atomic<std::uint64_t> frame_counter{0};
std::atomic<int> force_frame{0};

namespace {

// The rows a composition changed, as a band from the first to the last.
struct row_band {
  int top = 0;
  int bottom = -1;  // empty while bottom < top
  void add(int first, int last) {
    if (bottom < top) {
      top = first;
      bottom = last;
    } else {
      top = std::min(top, first);
      bottom = std::max(bottom, last);
    }
  }
};

// Everything the composer keeps between passes: frame thread only. Reset whole (composer = {}),
// so that a field added here starts afresh with the others. The words it shares with other
// threads are atomics apart from it (frame_counter and force_frame in compose_frame.h, the slots
// in frame_slot.h), each with its own writer; a reset of the composer leaves them alone.
struct composer_state {
  std::uint64_t next_frame_number = 1;
  int last_blink_phase = 0;  // the cursor blinks with the attributes
  int last_cursor_col = -1;  // 0-based cell of the cursor in the previous text frame
  int last_cursor_row = -1;
  std::vector<std::uint8_t> text_cache;     // cells of the previous text frame
  std::vector<std::uint8_t> cell_snapshot;  // cells of the visible page as read for this frame
  // For each cell of text_cache, the frame number of the pass that last redrew it. A slot whose
  // text_picture is that number or later already shows the cell as it is now.
  std::vector<std::uint64_t> cell_stamps;
  // For each row of cells, a frame number no earlier than any of its cell_stamps.
  std::vector<std::uint64_t> text_row_stamps;
  // The frame number from which earlier text pictures no longer hold (every cell was drawn then).
  std::uint64_t text_context = 0;
  std::vector<std::uint8_t> pixel_cache;  // palette indices of the previous graphics frame
  int pixel_cache_width = 0;              // and its size
  int pixel_cache_height = 0;
  // For each row of pixel_cache, the frame number of the pass that last found it changed. A slot
  // whose palette_picture is that number or later already shows the row.
  std::vector<std::uint64_t> row_stamps;
  // The frame number from which earlier palette pictures no longer hold: the palette, the page's
  // size, a forced frame or a dropped cache made every pixel new then.
  std::uint64_t palette_context = 0;
  std::uint32_t palette_cache[256] = {};        // palette of the previous frame
  const frame_slot* last_built_slot = nullptr;  // the slot that received the last frame built
  std::uint64_t last_built_number = 0;          // and its frame number; 0 before the first
  row_band changed_rows;  // the rows of this pass's frame that may differ from the last frame built
};

composer_state composer;

// What compose reads of the visible page besides its size and mode.
struct page_reading {
  std::uint8_t* copy = nullptr;  // where the pixels or cells go
  std::size_t bytes = 0;
  bool compare_first = false;  // copy only when they differ from what `copy` holds
  std::uint32_t palette[256];
  int palette_entries = 0;
  bool with_cursor = false;
  text_cells::cursor_setting cursor = {};
};

// The one place where the frame thread reads, without a lock, what the program thread may be
// writing at the same moment: the visible page's pixels or cells, its palette entries and its
// text cursor. A frame may therefore show a picture caught in the middle of a drawing operation;
// the next frame corrects it. (tools/tsan.supp names these functions, all called read_visible_page
// something.) This one reads the palette entries and the cursor.
[[gnu::noinline]] void read_visible_page_settings(const image_record& page, page_reading& read) {
  if (read.palette_entries > 0 && page.palette != nullptr) {
    std::memcpy(read.palette, page.palette, static_cast<std::size_t>(read.palette_entries) * sizeof(std::uint32_t));
  }
  if (read.with_cursor) read.cursor = text_cells::cursor_setting_of(page);
}

// The settings and then the pixels, whole. Returns whether the pixels were copied, which with
// compare_first means they differed.
[[gnu::noinline]] bool read_visible_page(const image_record& page, page_reading& read) {
  read_visible_page_settings(page, read);
  if (read.compare_first && compose::same_bytes(page.pixels, read.copy, read.bytes)) return false;
  std::memcpy(read.copy, page.pixels, read.bytes);
  return true;
}

// The pixels row by row, `rows` rows of `row_bytes`: each row is compared (with compare_first)
// and copied on its own, and `row_done(row, changed)` follows each row while its bytes are fresh
// in the cache. Returns whether any row was copied.
template <class RowDone>
[[gnu::noinline]] bool read_visible_page_rows(const image_record& page, page_reading& read, int rows,
                                              std::size_t row_bytes, RowDone row_done) {
  // A page that did not change at all, the common case, takes one comparison; otherwise
  // unchanged rows are passed over in blocks of up to 32 KiB, one comparison each.
  if (read.compare_first && compose::same_bytes(page.pixels, read.copy, static_cast<std::size_t>(rows) * row_bytes)) {
    for (int row = 0; row < rows; ++row) row_done(row, false);
    return false;
  }
  const int block_rows = static_cast<int>(std::max<std::size_t>(1, 32768 / std::max<std::size_t>(row_bytes, 1)));
  bool any = false;
  for (int block = 0; block < rows; block += block_rows) {
    const int block_end = std::min(rows, block + block_rows);
    const std::size_t offset = static_cast<std::size_t>(block) * row_bytes;
    const bool block_same =
        read.compare_first && block_end - block > 1 &&
        compose::same_bytes(page.pixels + offset, read.copy + offset, (block_end - block) * row_bytes);
    for (int row = block; row < block_end; ++row) {
      const std::uint8_t* source = page.pixels + static_cast<std::size_t>(row) * row_bytes;
      std::uint8_t* copy = read.copy + static_cast<std::size_t>(row) * row_bytes;
      const bool changed = !block_same && (!read.compare_first || !compose::same_bytes(source, copy, row_bytes));
      if (changed) {
        std::memcpy(copy, source, row_bytes);
        any = true;
      }
      row_done(row, changed);
    }
  }
  return any;
}

// Grows the slot's pixel memory to `bytes`, keeping what it holds, and writes the new part once:
// the memory is then resident from the start, not page by page as larger frames happen to land
// in this slot. False when the memory cannot be had.
bool grow_slot(frame_slot& slot, std::size_t bytes) {
  void* grown = std::realloc(slot.pixels, bytes);
  if (grown == nullptr) return false;
  std::memset(static_cast<std::uint8_t*>(grown) + slot.capacity, 0, bytes - slot.capacity);
  slot.pixels = static_cast<std::uint32_t*>(grown);
  slot.capacity = bytes;
  return true;
}

// Makes the slot's pixel memory hold width x height words and sets its size; false when the
// memory cannot be had.
bool size_slot(frame_slot& slot, int width, int height) {
  const std::size_t bytes = static_cast<std::size_t>(width) * height * sizeof(std::uint32_t);
  if (bytes > slot.capacity && !grow_slot(slot, bytes)) return false;
  slot.width = width;
  slot.height = height;
  return true;
}

// Grows every free slot to the largest slot's memory. Which slot a frame lands in depends on
// timing (one slot may go for minutes without a frame), so without this the game's memory would
// keep rising now and then long after its largest frame, as that frame reached each slot in
// turn. A free slot is the frame thread's alone: the window thread only moves slots out of ready
// and displayed. A slot that is not free is grown in a later pass, once it is.
void grow_free_slots_to_largest() {
  std::size_t largest = 0;
  for (const frame_slot& slot : frame_slots) largest = std::max(largest, slot.capacity);
  for (frame_slot& slot : frame_slots) {
    if (slot.capacity < largest && slot.state.load() == slot_state::free) grow_slot(slot, largest);
  }
}

// Reads the visible page's cells into cell_snapshot, with its palette and its text cursor.
void read_text_page(const image_record& page, std::size_t cell_bytes, page_reading& read) {
  composer.cell_snapshot.resize(cell_bytes);
  read.copy = composer.cell_snapshot.data();
  read.bytes = cell_bytes;
  read.palette_entries = 256;
  read.with_cursor = true;
  read_visible_page(page, read);
}

// Takes the palette just read into palette_cache. Returns whether the cache still describes the
// last frame: not when it did not before, nor when the palette changed.
bool take_text_palette(const page_reading& read, bool cache_valid) {
  if (!cache_valid) {
    std::memcpy(composer.palette_cache, read.palette, sizeof composer.palette_cache);
  } else if (!compose::same_bytes(composer.palette_cache, read.palette, sizeof composer.palette_cache)) {
    std::memcpy(composer.palette_cache, read.palette, sizeof composer.palette_cache);
    cache_valid = false;
  }
  return cache_valid;
}

// What changed since the last text frame in what all cells share: the blink phase (blinking cells
// and the cursor's cell are redrawn) and the cursor's cell (its old and its new cell are).
struct text_changes {
  bool blink_flipped;
  bool cursor_moved;
};

text_changes text_changes_since_last(const text_cells::text_look& look) {
  return {look.blink_phase != composer.last_blink_phase,
          look.cursor.col != composer.last_cursor_col || look.cursor.row != composer.last_cursor_row};
}

// Starts the slot from the last frame built, when the cache describes it. Returns whether the
// cache still holds: not when that frame cannot be found or has another size (every cell is drawn).
bool start_from_last_frame(frame_slot& slot, int width, int height, bool cache_valid) {
  if (cache_valid && &slot == composer.last_built_slot) {
    // This very slot holds the last frame built (it was the only ready one when the window thread
    // was between two slots): its pixels are already the frame to start from.
  } else if (cache_valid) {
    const frame_slot* previous = most_recent_frame(&slot);
    if (previous == nullptr) {
      alert("Text Screen Update: Failed to locate previous frame's data for comparison");
      cache_valid = false;
    } else if (previous->width != width || previous->height != height) {
      cache_valid = false;  // not the frame the cache describes: draw everything
    } else {
      std::memcpy(slot.pixels, previous->pixels, static_cast<std::size_t>(width) * height * sizeof(std::uint32_t));
    }
  }
  return cache_valid;
}

// One cell as this frame shows it. Out of line, so that the loop over the cells, which passes
// over most of them, stays small.
[[gnu::noinline]] void draw_text_cell(frame_slot& slot, const text_cells::text_look& look, int col, int row,
                                      std::uint8_t character, std::uint8_t attribute) {
  text_cells::draw_cell(slot.pixels, slot.width, look, col, row, character, attribute);
}

// Draws the cells that need it, with the cursor over its cell, notes them in text_cache and
// stamps them with `number`. The slot already shows every cell as the last frame did, except the
// cells redrawn after frame `shown_up_to`, which are drawn again too.
void draw_text_cells(frame_slot& slot, const text_cells::text_look& look, const text_changes& changes, int columns,
                     int rows, bool cache_valid, std::uint64_t shown_up_to, std::uint64_t number) {
  // With the blink phase and the cursor as they were, only a cell's own bytes and its stamp tell
  // whether it is redrawn, so a row whose bytes are all as before and none of whose cells was
  // redrawn after the slot's picture is passed over whole.
  const bool rows_may_pass = cache_valid && !changes.blink_flipped && !changes.cursor_moved;
  const std::size_t row_bytes = static_cast<std::size_t>(columns) * 2;
  for (int row = 0; row < rows; ++row) {
    const std::size_t row_at = static_cast<std::size_t>(row) * row_bytes;
    if (rows_may_pass && composer.text_row_stamps[row] <= shown_up_to &&
        compose::same_bytes(&composer.cell_snapshot[row_at], &composer.text_cache[row_at], row_bytes)) {
      continue;
    }
    for (int col = 0; col < columns; ++col) {
      // A cell is redrawn when it changed, when it blinks and the phase flipped, and when it is the
      // old or the new cursor cell of a cursor that moved or flipped; the rest is already in the
      // slot as the last frame showed it.
      const std::size_t cell = static_cast<std::size_t>(row) * columns + col;
      const std::size_t at = cell * 2;
      const std::uint8_t character = composer.cell_snapshot[at];
      const std::uint8_t attribute = composer.cell_snapshot[at + 1];
      const bool is_cursor_cell = col == look.cursor.col && row == look.cursor.row;
      const bool unchanged =
          cache_valid && character == composer.text_cache[at] && attribute == composer.text_cache[at + 1] &&
          !((attribute & 0x80) != 0 && changes.blink_flipped) &&
          !(is_cursor_cell && (changes.blink_flipped || changes.cursor_moved)) &&
          !(col == composer.last_cursor_col && row == composer.last_cursor_row && changes.cursor_moved);
      // An unchanged cell is drawn only when it was redrawn after the picture this slot holds.
      if (unchanged && composer.cell_stamps[cell] <= shown_up_to) continue;
      if (!unchanged) {
        composer.text_cache[at] = character;
        composer.text_cache[at + 1] = attribute;
        composer.cell_stamps[cell] = number;
        composer.text_row_stamps[row] = number;
      }
      draw_text_cell(slot, look, col, row, character, attribute);
      composer.changed_rows.add(row * look.cell.height, (row + 1) * look.cell.height - 1);
    }
  }
}

// Notes the phase and the cursor cell of the frame just built, for the next one.
void remember_text_look(const text_cells::text_look& look) {
  composer.last_blink_phase = look.blink_phase;
  composer.last_cursor_col = look.cursor.col;
  composer.last_cursor_row = look.cursor.row;
}

// The text procedure: true when it built a frame.
bool compose_text(const image_record& page, frame_slot& slot, bool cache_valid, std::uint64_t number,
                  picture_moment moment) {
  const text_cells::cell_size cell = text_cells::cell_size_of(page.font);
  if (!cell.drawn()) return false;
  const int columns = page.width;
  const int rows = page.height;
  const std::size_t cell_bytes = static_cast<std::size_t>(columns) * rows * 2;
  if (cell_bytes != composer.text_cache.size()) {
    composer.text_cache.assign(cell_bytes, 0);
    composer.cell_stamps.assign(cell_bytes / 2, 0);
    cache_valid = false;
  }
  if (composer.text_row_stamps.size() != static_cast<std::size_t>(rows)) {
    // Cells kept their stamps through a change of shape: every row takes the newest.
    const auto newest = std::max_element(composer.cell_stamps.begin(), composer.cell_stamps.end());
    composer.text_row_stamps.assign(rows, newest == composer.cell_stamps.end() ? 0 : *newest);
  }
  if (software_screen_off() && cache_valid) return false;

  page_reading read;
  read_text_page(page, cell_bytes, read);
  cache_valid = take_text_palette(read, cache_valid);
  bool changed =
      !cache_valid || !compose::same_bytes(composer.cell_snapshot.data(), composer.text_cache.data(), cell_bytes);
  const text_cells::text_look look = text_cells::look_of_text(page.font, cell, composer.palette_cache, read.cursor,
                                                              rows, blink_phase_of(page, moment));
  const text_changes changes = text_changes_since_last(look);
  if (changes.blink_flipped || changes.cursor_moved) changed = true;
  if (!changed) return false;

  const int width = columns * cell.width;
  const int height = rows * cell.height;
  // A slot that holds an earlier picture of this screen needs only the cells redrawn since it;
  // any other starts from a copy of the last frame.
  const bool slot_holds_picture = cache_valid && slot.text_picture != 0 && slot.text_picture >= composer.text_context &&
                                  slot.text_picture < number && slot.width == width && slot.height == height;
  const std::uint64_t shown_up_to = slot_holds_picture ? slot.text_picture : number;
  slot.text_picture = 0;
  if (!size_slot(slot, width, height)) return false;
  if (!slot_holds_picture) cache_valid = start_from_last_frame(slot, width, height, cache_valid);
  if (!cache_valid) composer.text_context = number;  // every cell is drawn
  draw_text_cells(slot, look, changes, columns, rows, cache_valid, shown_up_to, number);
  remember_text_look(look);
  slot.text_picture = number;
  return true;
}

// The palette-graphics procedure, for frame `number`: true when it built a frame.
//
// The change check and the conversion are one pass over the rows of the page. A frame is built
// when the palette, the size or the whole picture is new, or as soon as a row is found changed.
// The slot may already hold an earlier picture of the page (palette_picture): then only the rows
// changed since that picture are converted, the rest of the slot is already right; otherwise
// every row is.
bool compose_palette(const image_record& page, frame_slot& slot, bool cache_valid, std::uint64_t number,
                     picture_moment moment) {
  const int width = page.width;
  const int height = page.height;
  const std::size_t count = static_cast<std::size_t>(width) * height;
  const int entries = palette_entries(page.color_bits);
  const bool resized = count != composer.pixel_cache.size() || width != composer.pixel_cache_width ||
                       height != composer.pixel_cache_height;
  if (resized) {
    composer.pixel_cache.assign(count, 0);
    composer.row_stamps.assign(static_cast<std::size_t>(height), 0);
    composer.pixel_cache_width = width;
    composer.pixel_cache_height = height;
  }
  const bool forced = force_frame.load() != 0;
  if (!resized && !forced && software_screen_off()) return false;

  const bool slot_holds_picture = slot.palette_picture != 0 && slot.palette_picture >= composer.palette_context &&
                                  slot.palette_picture < number && slot.width == width && slot.height == height;
  if (!slot_holds_picture) slot.palette_picture = 0;
  if (!size_slot(slot, width, height)) return false;

  page_reading read;
  read.copy = composer.pixel_cache.data();
  read.bytes = count;
  read.compare_first = !resized && !forced;
  // Mode 10 needs the attribute entries 4 to 7 to work out entries 0 to 3.
  read.palette_entries = page.compat_mode == 10 ? 8 : entries;
  read_visible_page_settings(page, read);
  if (page.compat_mode == 10) {
    // The four attributes blink between two colours every 512 ms. The colours are worked out in
    // the composer's own copy; the page's palette keeps only what the program wrote.
    text_cells::mode10_shown_colors(read.palette, blink_phase_of(page, moment), read.palette);
  }
  const bool palette_differs = !compose::same_bytes(read.palette, composer.palette_cache,
                                                    static_cast<std::size_t>(entries) * sizeof(std::uint32_t));
  const bool whole_picture_new = resized || forced || palette_differs || !cache_valid;
  if (whole_picture_new) composer.palette_context = number;
  std::memcpy(composer.palette_cache, read.palette, static_cast<std::size_t>(entries) * sizeof(std::uint32_t));
  // A local copy of the colours: the stores into the frame cannot alias it.
  std::uint32_t colors[256];
  std::memcpy(colors, composer.palette_cache, sizeof colors);

  const bool convert_every_row = whole_picture_new || !slot_holds_picture;
  const std::uint64_t slot_picture = slot.palette_picture;
  const auto row_needed = [&](int row) { return convert_every_row || composer.row_stamps[row] > slot_picture; };
  const auto convert_row = [&](int row) {
    const std::size_t first = static_cast<std::size_t>(row) * width;
    compose::convert_indices(composer.pixel_cache.data() + first, slot.pixels + first, static_cast<std::size_t>(width),
                             colors);
  };
  bool building = whole_picture_new;
  if (whole_picture_new) composer.changed_rows.add(0, height - 1);
  read_visible_page_rows(page, read, height, static_cast<std::size_t>(width), [&](int row, bool changed) {
    if (changed) {
      composer.row_stamps[row] = number;
      composer.changed_rows.add(row, row);
    }
    if (!building) {
      if (!changed) return;
      // The first changed row: a frame is built after all, and the rows passed over so far are
      // brought up to date from the cache, which holds them as the page does.
      building = true;
      for (int earlier = 0; earlier < row; ++earlier) {
        if (row_needed(earlier)) convert_row(earlier);
      }
    }
    if (row_needed(row)) convert_row(row);
  });
  if (!building) return false;
  slot.palette_picture = number;
  return true;
}

// The 32-bit procedure: true when it built a frame.
bool compose_direct(const image_record& page, frame_slot& slot, bool cache_valid) {
  const int width = page.width;
  const int height = page.height;
  if (!size_slot(slot, width, height)) return false;
  const std::size_t bytes = static_cast<std::size_t>(width) * height * sizeof(std::uint32_t);
  page_reading read;
  read.copy = reinterpret_cast<std::uint8_t*>(slot.pixels);
  read.bytes = bytes;
  read_visible_page(page, read);
  composer.changed_rows.add(0, height - 1);
  if (force_frame.load() != 0 || !cache_valid) return true;
  const frame_slot* previous = most_recent_frame(&slot);
  if (previous == nullptr || previous->width != width || previous->height != height) return true;
  return !compose::same_bytes(slot.pixels, previous->pixels, bytes);
}

bool compose_into_slot() {
  const composing_slot taken = take_slot_for_composing(composer.next_frame_number);
  if (taken.slot == nullptr) {
    alert("Software frame buffer: Failed to find available frame");
    return false;
  }
  frame_slot* slot = taken.slot;
  const std::uint64_t number = composer.next_frame_number++;
  const bool took_last_frame = taken.was_ready && slot == composer.last_built_slot;
  const int probe_stage = latency_probe_stage();

  const image_record* page = display_image.load();
  bool built = false;
  composer.changed_rows = {};
  if (page != nullptr && page->pixels != nullptr) {
    // Text blinks with the frames composed; only mode 10's colours follow the clock.
    const picture_moment moment{frame_counter.load(), page->compat_mode == 10 ? ms_clock() : 0};
    // screen_changed as it was when this frame began: a program-thread reset during the
    // composition must survive the end of this frame.
    int seen = screen_changed.load();
    const bool cache_valid = seen == 1;
    // Each procedure keeps the note of its own kind of picture in the slot; the others' notes
    // go, since it may write over them.
    switch (kind_of_page(*page)) {
      case page_kind::text:
        slot->palette_picture = 0;
        built = compose_text(*page, *slot, cache_valid, number, moment);
        break;
      case page_kind::direct:
        slot->palette_picture = 0;
        slot->text_picture = 0;
        built = compose_direct(*page, *slot, cache_valid);
        break;
      case page_kind::palette:
        slot->text_picture = 0;
        built = compose_palette(*page, *slot, cache_valid, number, moment);
        break;
    }
    if (built) {
      slot->changes_since = composer.last_built_number;
      slot->changed_top = composer.changed_rows.top;
      slot->changed_bottom = composer.changed_rows.bottom;
      composer.last_built_number = number;
      composer.last_built_slot = slot;
      force_frame.store(0);
      screen_changed.compare_exchange_strong(seen, 1);
      note_frame_built(number, probe_stage);
      publish_frame(*slot);
    }
  }
  // A slot that was the newest frame, still waiting to be shown (the window thread was between
  // two slots when it was taken), goes back as it was when nothing changed since: freeing it
  // would leave the window showing an older picture until the screen changes again.
  if (!built) put_back_slot(taken, number, took_last_frame);
  grow_free_slots_to_largest();
  return built;
}

// Grants a screen change the program thread asked for, wakes it and lets it run.
void grant_screen_change() {
  int requested = 1;
  if (!mode_switch_state.compare_exchange_strong(requested, 2)) return;
  wake_program_thread();
  yield_processor();
}

}  // namespace

cursor_lines text_cursor_lines(int start, int end, int cell_height) {
  const int s = start;
  const int e = end;
  const int h = cell_height;
  const int bottom = h - 1 == 15 ? 14 : h - 1;  // lines counted from the bottom start here
  auto from_bottom = [&](int count) { return cursor_lines{bottom - count + 1, count}; };
  auto from_line = [&](int first, int count) { return first >= h ? cursor_lines{0, 0} : cursor_lines{first, count}; };
  auto to_bottom = [&](int first) { return from_line(first, h - first); };
  if (e == 0 && s == 0) return from_line(0, 1);
  if (e == 0) return {0, 0};
  if (e < s) return to_bottom(e);
  if (s == e) return s <= 3 ? from_line(s, 1) : from_bottom(1);
  if (s >= 3) {
    if (e == s + 1) return from_bottom(2);
    if (e == s + 2) return from_bottom(3);
    return cursor_lines{h - h / 2, h / 2};  // h / 2 lines up from line h - 1
  }
  if (s <= 1) return e <= 3 ? from_line(s, e - s + 1) : to_bottom(s);
  // s == 2
  if (e == 3) return from_line(2, 2);
  if (e == 4) return from_bottom(3);
  return to_bottom(2);
}

bool compose_frame() {
  grant_screen_change();
  if (screen_hidden.load() != 0) return false;
  // The text screen blinks with the frames composed so far, mode 10's colours with the clock.
  const bool built = mode_switch_state.load() == 0 && compose_into_slot();
  grant_screen_change();
  int hiding = -1;
  auto_display.compare_exchange_strong(hiding, 0);
  return built;
}

void reset_frame_composer() {
  composer = {};
  // Frame numbers start again: no slot's picture can be told apart from a new one.
  for (frame_slot& slot : frame_slots) {
    slot.palette_picture = 0;
    slot.text_picture = 0;
  }
}

}  // namespace rt
