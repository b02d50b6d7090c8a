// What recording a session costs the program thread, read by read: an empty read_key (which joins
// the run of its kind), a clock reading of the timer (a new entry each), and a key with its
// checkpoint (a hash of the mode 12 screen and its palette, and a write of the file). With the
// reads of a game (about 900 empty key polls, 20 clock readings, a checkpoint and a key or two a
// second) the sum is the recording's processor time per second of play.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "runtime/base/flags.h"
#include "runtime/core/journal.h"
#include "runtime/core/strings.h"
#include "runtime/graphics/font.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/page_hash.h"
#include "runtime/graphics/palette.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/process/session_start.h"

namespace {

// A recording to a scratch file of this benchmark's, of the mode 12 screen, on this thread.
class scratch_recording {
 public:
  scratch_recording() : path_("/tmp/skell-journal-bench-" + std::to_string(getpid()) + ".rec") {
    std::remove(path_.c_str());
    rt::frame_loop_started.store(0);
    rt::prepare_runtime_lists();
    rt::prepare_first_screen();
    rt::set_screen_mode(12, 0, 0, 0, 0, rt::screen_mode_given);
    if (!rt::start_recording(path_, error_)) return;
    rt::begin_recording("skellwarden bench", "", 0, 0);
    rt::set_journal_page_hasher(rt::visible_page_hash);
    rt::bind_journal_to_this_thread();
  }
  ~scratch_recording() {
    rt::finish_journal();
    std::remove(path_.c_str());
  }
  // Why the recording could not start; empty while it records.
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  std::string error_;
};

void BM_RecordEmptyKeyRead(benchmark::State& state) {
  scratch_recording recording;
  if (!recording.error().empty()) return state.SkipWithError(recording.error().c_str());
  for (auto _ : state) benchmark::DoNotOptimize(rt::journal_key({}));
}
BENCHMARK(BM_RecordEmptyKeyRead);

void BM_RecordClockReading(benchmark::State& state) {
  scratch_recording recording;
  if (!recording.error().empty()) return state.SkipWithError(recording.error().c_str());
  std::uint64_t ms = 0;
  for (auto _ : state) benchmark::DoNotOptimize(rt::journal_clock_reading(++ms));
}
BENCHMARK(BM_RecordClockReading);

void BM_RecordKeyWithItsCheckpoint(benchmark::State& state) {
  scratch_recording recording;
  if (!recording.error().empty()) return state.SkipWithError(recording.error().c_str());
  for (auto _ : state) benchmark::DoNotOptimize(rt::journal_key({true, 'a', 0x1E}));
}
BENCHMARK(BM_RecordKeyWithItsCheckpoint);

}  // namespace
