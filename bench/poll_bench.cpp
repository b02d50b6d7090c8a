// A program loop that works between its polls is not slowed by them: 20 lines drawn on the mode
// 12 screen per iteration, alone, then followed by read_key (no key waiting) or timer_seconds.
// The polls answer at once when the program works in between; compare the rates of the three.
// Then a loop that does nothing but poll read_key: it sleeps, so its iterations take about a
// millisecond each and its processor time stays small (polls_per_s: the calls it makes a second).
// The last benchmark is the time from a key press on another thread to the read_key that returns
// the key, on a program thread that only polls and has been asleep in its polls for a while; the
// press wakes that sleep (key_lag_median_ms: the median of the presses).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/core/numeric.h"
#include "runtime/core/strings.h"
#include "runtime/graphics/font.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/lines.h"
#include "runtime/graphics/palette.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/process/session_start.h"

namespace {

// The run-time as start-up prepares it, on the mode 12 screen, with no frame thread.
void set_up_screen() {
  rt::pending_error.store(0);
  rt::frame_loop_started.store(0);
  rt::prepare_runtime_lists();
  rt::prepare_first_screen();
  rt::set_screen_mode(12, 0, 0, 0, 0, rt::screen_mode_given);
}

// Twenty lines of a wireframe across the screen, each about 300 pixels long.
void draw_twenty_lines(int iteration) {
  for (int i = 0; i < 20; ++i) {
    const float x = static_cast<float>((i * 31 + iteration) % 640);
    rt::draw_line(x, 0, 639 - x, 479, static_cast<std::uint32_t>(1 + i % 15), 0, 0,
                  rt::line_first_given | rt::line_color_given);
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
  state.counters["polls_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_read_key_only)->UseRealTime();

using steady = std::chrono::steady_clock;

void BM_key_press_to_read_key(benchmark::State& state) {
  set_up_screen();
  // Writers: the program thread (the keys read, and when it read the last); the benchmark thread
  // (stop). Each read is published by keys_read after its time.
  std::atomic<int> keys_read{0};
  std::atomic<steady::rep> read_at{0};
  std::atomic<bool> stop{false};
  std::thread program([&] {
    while (!stop.load()) {
      rt::string_desc* key = rt::read_key();
      if (key->length > 0) {
        read_at.store(steady::now().time_since_epoch().count());
        keys_read.fetch_add(1);
      }
      rt::string_free(key);
    }
  });
  std::vector<double> lags_ms;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(7));  // the program is deep in its sleeps
    const int before = keys_read.load();
    const steady::time_point pressed_at = steady::now();
    rt::key_pressed('a');
    rt::key_released('a');
    while (keys_read.load() == before) std::this_thread::sleep_for(std::chrono::microseconds(20));
    const std::chrono::duration<double> lag = steady::time_point(steady::duration(read_at.load())) - pressed_at;
    state.SetIterationTime(lag.count());
    lags_ms.push_back(lag.count() * 1000.0);
  }
  stop.store(true);
  program.join();
  if (!lags_ms.empty()) {
    std::sort(lags_ms.begin(), lags_ms.end());
    state.counters["key_lag_median_ms"] = lags_ms[lags_ms.size() / 2];
    state.counters["key_lag_longest_ms"] = lags_ms.back();
  }
}
BENCHMARK(BM_key_press_to_read_key)->UseManualTime()->Iterations(40);

}  // namespace
