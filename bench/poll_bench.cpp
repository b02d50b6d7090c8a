// A program loop that works between its polls is not slowed by them: 20 lines drawn on the mode
// 12 screen per iteration, alone, then followed by read_key (no key waiting) or timer_seconds.
// The polls answer at once when the program works in between; compare the rates of the three.
// The last benchmark is a loop that does nothing but poll read_key: it sleeps, so its iterations
// take about a millisecond each and its processor time stays small.
#include <benchmark/benchmark.h>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/core/numeric.h"
#include "runtime/core/strings.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/lines.h"
#include "runtime/graphics/palette.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/host/keyboard.h"
#include "runtime/graphics/font.h"

namespace {

// The run-time as start-up prepares it, on the mode 12 screen, with no frame thread.
void set_up_screen() {
  rt::pending_error.store(0);
  rt::frame_loop_started.store(0);
  rt::init_image_table();
  rt::init_strings();
  rt::init_key_buffer();
  rt::init_palettes();
  rt::init_fonts();
  rt::set_screen_mode(12, 0, 0, 0, 0, rt::screen_mode_given);
}

// Twenty lines of a wireframe across the screen, each about 300 pixels long.
void draw_twenty_lines(int iteration) {
  for (int i = 0; i < 20; ++i) {
    const float x = static_cast<float>((i * 31 + iteration) % 640);
    rt::draw_line(x, 0, 639 - x, 479, static_cast<std::uint32_t>(1 + i % 15), 0, 0, rt::line_first_given | rt::line_colour_given);
  }
}

void BM_work_only(benchmark::State& state) {
  set_up_screen();
  int iteration = 0;
  for (auto _ : state) draw_twenty_lines(iteration++);
}
BENCHMARK(BM_work_only);

void BM_work_then_read_key(benchmark::State& state) {
  set_up_screen();
  int iteration = 0;
  for (auto _ : state) {
    draw_twenty_lines(iteration++);
    rt::string_free(rt::read_key());
  }
}
BENCHMARK(BM_work_then_read_key);

void BM_work_then_timer(benchmark::State& state) {
  set_up_screen();
  int iteration = 0;
  for (auto _ : state) {
    draw_twenty_lines(iteration++);
    benchmark::DoNotOptimize(rt::timer_seconds());
  }
}
BENCHMARK(BM_work_then_timer);

void BM_read_key_only(benchmark::State& state) {
  set_up_screen();
  for (auto _ : state) rt::string_free(rt::read_key());
}
BENCHMARK(BM_read_key_only)->UseRealTime();

}  // namespace
