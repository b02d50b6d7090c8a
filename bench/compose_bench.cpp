// Frame composition against its floors, measured in the same run:
//   a 640 x 480 16-colour page unchanged (only the comparison)   vs memcmp of the page
//   the same page fully changed (copy and conversion)            vs frame[i] = palette[index[i]]
//                                                                   and memcpy of the 32-bit frame
//   a 256-colour page fully changed, one changed row of the 16-colour page
//   the 80 x 25 text screen with one changed cell                vs memcpy of the frame bytes
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/graphics/font.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/palette.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/host/frame/compose_frame.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/host/frame/layer_order.h"

namespace {

void fresh(int mode) {
  rt::pending_error.store(0);
  rt::frame_loop_started.store(0);
  rt::init_palettes();
  rt::init_fonts();
  rt::init_image_table();
  rt::set_screen_mode(0, 0, 0, 0, 0, rt::screen_mode_given);
  if (mode != 0) rt::set_screen_mode(mode, 0, 0, 0, 0, rt::screen_mode_given);
  rt::reset_frame_slots();
  rt::reset_frame_composer();
  rt::layer_order[0].store(1);
  rt::auto_display.store(1);
  rt::frame_counter.store(0);
}

void fill_pattern(rt::image_record& page, int seed) {
  const std::size_t count = static_cast<std::size_t>(page.width) * page.height;
  for (std::size_t i = 0; i < count; ++i) page.pixels[i] = static_cast<std::uint8_t>((i * 7 + seed) & 15);
}

constexpr std::size_t page_bytes = 640 * 480;

void palette_unchanged(benchmark::State& state) {
  fresh(12);
  fill_pattern(*rt::dest_image, 1);
  rt::compose_frame();  // the one frame that fills the caches
  for (auto _ : state) rt::compose_frame();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page_bytes));
}
BENCHMARK(palette_unchanged);

void floor_memcmp_page(benchmark::State& state) {
  std::vector<std::uint8_t> page(page_bytes, 3), cache(page_bytes, 3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(page.data());
    benchmark::DoNotOptimize(std::memcmp(page.data(), cache.data(), page_bytes));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page_bytes));
}
BENCHMARK(floor_memcmp_page);

void palette_fully_changed(benchmark::State& state) {
  fresh(12);
  // Two visual pages whose every pixel differs; showing the other one each pass changes them all.
  rt::set_dest(1);
  fill_pattern(*rt::dest_image, 1);
  const int second = rt::dest_slot;
  rt::set_dest(0);
  fill_pattern(*rt::dest_image, 2);
  const int first = rt::dest_slot;
  int shown = 0;
  for (auto _ : state) {
    rt::select_display(shown++ % 2 == 0 ? second : first);
    rt::compose_frame();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page_bytes));
}
BENCHMARK(palette_fully_changed);

void floor_palette_loop(benchmark::State& state) {
  std::vector<std::uint8_t> index(page_bytes);
  for (std::size_t i = 0; i < page_bytes; ++i) index[i] = static_cast<std::uint8_t>((i * 7) & 15);
  std::vector<std::uint32_t> frame(page_bytes);
  std::uint32_t palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010101);
  for (auto _ : state) {
    for (std::size_t i = 0; i < page_bytes; ++i) frame[i] = palette[index[i]];
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page_bytes));
}
BENCHMARK(floor_palette_loop);

// Floor: memcpy of the 32-bit frame the fully changed page becomes (1,228,800 bytes).
void floor_memcpy_palette_frame(benchmark::State& state) {
  std::vector<std::uint32_t> from(page_bytes, 1), to(page_bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), page_bytes * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page_bytes));
}
BENCHMARK(floor_memcpy_palette_frame);

// A 256-colour page (mode 13, 320 x 200) fully changed, every colour in use: most 16-pixel steps
// hold indices of 16 and more, which go through the plain lookup.
void palette_256_fully_changed(benchmark::State& state) {
  fresh(13);
  rt::set_dest(1);
  for (std::size_t i = 0; i < 320 * 200; ++i) rt::dest_image->pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
  const int second = rt::dest_slot;
  rt::set_dest(0);
  for (std::size_t i = 0; i < 320 * 200; ++i) rt::dest_image->pixels[i] = static_cast<std::uint8_t>(i * 7 + 2);
  const int first = rt::dest_slot;
  int shown = 0;
  for (auto _ : state) {
    rt::select_display(shown++ % 2 == 0 ? second : first);
    rt::compose_frame();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 320 * 200));
}
BENCHMARK(palette_256_fully_changed);

// One row of the 16-colour page changed per frame, shown in turn in every slot.
void palette_one_row_changed(benchmark::State& state) {
  fresh(12);
  fill_pattern(*rt::dest_image, 1);
  rt::compose_frame();
  std::uint8_t* row = rt::dest_image->pixels + 240 * 640;
  std::uint8_t color = 0;
  for (auto _ : state) {
    std::memset(row, color++ & 15, 640);
    rt::compose_frame();
    // The window thread's part: the newest ready frame is shown and the one before it freed.
    rt::frame_slot* newest = nullptr;
    for (rt::frame_slot& slot : rt::frame_slots)
      if (slot.state.load() == rt::slot_state::ready &&
          (newest == nullptr || slot.frame_number.load() > newest->frame_number.load()))
        newest = &slot;
    for (rt::frame_slot& slot : rt::frame_slots)
      if (&slot != newest && slot.state.load() != rt::slot_state::free) slot.state.store(rt::slot_state::free);
    if (newest != nullptr) newest->state.store(rt::slot_state::displayed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page_bytes));
}
BENCHMARK(palette_one_row_changed);

constexpr std::size_t text_frame_bytes = 640 * 400 * 4;

void text_one_cell_changed(benchmark::State& state) {
  fresh(0);
  rt::compose_frame();
  std::uint8_t* cell = rt::dest_image->pixels + (12 * 80 + 40) * 2;
  std::uint8_t character = 'A';
  for (auto _ : state) {
    *cell = character;
    character = character == 'A' ? 'B' : 'A';
    rt::compose_frame();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text_frame_bytes));
}
BENCHMARK(text_one_cell_changed);

void floor_memcpy_text_frame(benchmark::State& state) {
  std::vector<std::uint32_t> from(text_frame_bytes / 4, 1), to(text_frame_bytes / 4);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), text_frame_bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text_frame_bytes));
}
BENCHMARK(floor_memcpy_text_frame);

}  // namespace
