// Printing a full mode-12 screen: 30 rows of 80 characters in the 8 by 16 font, one print of a
// row at a time after placing the cursor, beside its floor: a loop that writes the same glyph
// pixels, 8 at a time, from a table indexed by the packed glyph rows (the least work the picture
// needs).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/core/strings.h"
#include "runtime/graphics/font.h"
#include "runtime/graphics/glyph_rows.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/palette.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/text/cursor.h"
#include "runtime/text/print.h"

namespace {

constexpr int columns = 80;
constexpr int rows = 30;

// One line of text per row: printable characters, different on every row.
std::vector<std::string> screen_text() {
  std::vector<std::string> lines;
  for (int row = 0; row < rows; ++row) {
    std::string line;
    for (int column = 0; column < columns; ++column) line += static_cast<char>(33 + (row * 7 + column) % 94);
    lines.push_back(line);
  }
  return lines;
}

void set_up_mode_12() {
  rt::pending_error.store(0);
  rt::frame_loop_started.store(0);
  rt::init_strings();
  rt::init_image_table();
  rt::init_fonts();
  rt::init_palettes();
  rt::set_screen_mode(12, 0, 0, 0, 0, rt::screen_mode_given);
}

void BM_print_full_screen(benchmark::State& state) {
  set_up_mode_12();
  const std::vector<std::string> lines = screen_text();
  std::vector<rt::string_desc*> strings;
  for (const std::string& line : lines) strings.push_back(rt::string_from_literal(line.data(), columns));
  for (auto _ : state) {
    for (int row = 0; row < rows; ++row) {
      rt::locate_cursor(row + 1, 1, 0, 0, 0, rt::locate_row_given | rt::locate_column_given);
      rt::print_string(strings[row], 0);
    }
    benchmark::DoNotOptimize(rt::dest_image->pixels);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * rows * columns);
}
BENCHMARK(BM_print_full_screen);

// The floor: each glyph row's 8 pixels copied from a 256-entry table of 8 pixel bytes (ink or
// paper), indexed by the packed row, with no per-bit test. Before timing, its page is checked
// against the one print_string leaves.
void table_glyph_loop(const std::vector<std::string>& lines, const std::uint8_t (&table)[256][8], std::uint8_t* page) {
  for (int row = 0; row < rows; ++row) {
    const std::uint8_t* codes = reinterpret_cast<const std::uint8_t*>(lines[row].data());
    for (int y = 0; y < 16; ++y) {
      std::uint8_t* target = page + (row * 16 + y) * 640;
      for (int column = 0; column < columns; ++column, target += 8) {
        std::memcpy(target, table[rt::glyph_rows_8x16[codes[column] * 16 + y]], 8);
      }
    }
  }
}

void BM_floor_table_glyph_loop(benchmark::State& state) {
  const std::vector<std::string> lines = screen_text();
  std::uint8_t table[256][8];
  const std::uint8_t ink = 15, paper = 0;  // mode 12's default colours, as print_string draws them
  for (int bits = 0; bits < 256; ++bits)
    for (int x = 0; x < 8; ++x) table[bits][x] = (bits & (0x80 >> x)) != 0 ? ink : paper;
  std::vector<std::uint8_t> page(640 * 480);
  {
    set_up_mode_12();
    std::vector<rt::string_desc*> strings;
    for (const std::string& line : lines) strings.push_back(rt::string_from_literal(line.data(), columns));
    for (int row = 0; row < rows; ++row) {
      rt::locate_cursor(row + 1, 1, 0, 0, 0, rt::locate_row_given | rt::locate_column_given);
      rt::print_string(strings[row], 0);
    }
    table_glyph_loop(lines, table, page.data());
    if (std::memcmp(page.data(), rt::dest_image->pixels, page.size()) != 0)
      state.SkipWithError("the floor draws other pixels than print_string");
  }
  for (auto _ : state) {
    table_glyph_loop(lines, table, page.data());
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * rows * columns);
}
BENCHMARK(BM_floor_table_glyph_loop);

// One string of state.range(0) printable characters printed from the bottom row of mode 12: all
// but the last screenful of its lines scroll away unseen and are not drawn.
void BM_print_long_string(benchmark::State& state) {
  set_up_mode_12();
  const std::string text(static_cast<std::size_t>(state.range(0)), 'A');
  rt::string_desc* string = rt::string_from_literal(text.data(), static_cast<std::int32_t>(text.size()));
  for (auto _ : state) {
    rt::locate_cursor(rows - 1, 1, 0, 0, 0, rt::locate_row_given | rt::locate_column_given);
    rt::print_string(string, 1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_print_long_string)->Arg(1 << 16)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
