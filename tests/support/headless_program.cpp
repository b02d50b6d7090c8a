#include "support/headless_program.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "game/game_state.h"
#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/base/threads.h"
#include "runtime/base/wakeups.h"
#include "runtime/core/clock.h"
#include "runtime/core/journal.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/page_hash.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/process/process_threads.h"
#include "runtime/process/session_start.h"
#include "support/runtime_reset.h"
#include "support/thread_sleeps.h"

namespace test_support {

namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

// The driven clock. Writer of driven_ms: the test thread (advance_clock). Reader: whoever reads
// ms_clock, here the program thread. clock_read_count: written by the readers, read by the test.
// reads_since_move counts the readings that saw the time from moved_to on (written by the
// readers, reset by the test before it moves the clock).
std::atomic<std::uint64_t> driven_ms{0};
std::atomic<std::uint64_t> clock_read_count{0};
std::atomic<std::uint64_t> moved_to{0};
std::atomic<std::uint64_t> reads_since_move{0};

std::uint64_t driven_clock() {
  const std::uint64_t now = driven_ms.load();
  if (now >= moved_to.load()) reads_since_move.fetch_add(1);
  clock_read_count.fetch_add(1);
  return now;
}

// The program's sleeps on the driven clock: one plus the reading at which the last one began (0:
// none yet). Writer: the program thread, in driven_sleep. Reader: the test (wait_for_clock_sleep).
std::atomic<std::uint64_t> last_clock_sleep_at{0};

// The driven clock's sleeper: as long as a source without a sleeper of its own sleeps (a
// millisecond of real time, or until a wake), unless the clock already reads the target. The
// test's move of the clock wakes it (advance_clock).
void driven_sleep(std::uint64_t target_ms, std::uint64_t seen_wakes) {
  const std::uint64_t now = driven_ms.load();
  last_clock_sleep_at.store(now + 1);
  if (now >= target_ms) return;
  rt::idle_wait_until(steady::now() + 1ms, seen_wakes);
}

// The program thread's id (0 until it runs). Writer: the program thread as it starts. Readers:
// the test's waits for its sleeps.
std::atomic<pid_t> program_thread_id{0};

// How often the program thread has slept so far (thread_sleeps.h); -1 before it runs.
long program_sleeps() {
  const pid_t thread = program_thread_id.load();
  return thread == 0 ? -1 : thread_sleeps(getpid(), thread);
}

// The dialogs shown, answered Yes so that the program goes on (the program thread writes, the
// test reads after the program is frozen or parked).
std::mutex dialog_mutex;
std::vector<std::string> dialog_texts;

rt::message_answer record_dialog(const std::string& text, const std::string& title, rt::message_style style) {
  std::lock_guard<std::mutex> lock(dialog_mutex);
  dialog_texts.push_back(title + ": " + text);
  return style == rt::message_style::yes_no_system_modal ? rt::message_answer::yes : rt::message_answer::ok;
}

[[noreturn]] void refuse_process_end(int exit_code) {
  std::fprintf(stderr, "the program asked to end the process with exit code %d\n", exit_code);
  std::abort();
}

// The time one poll of the program waits, and the longest any wait of the harness lasts.
constexpr auto poll_interval = 1ms;
constexpr auto wait_limit = 20s;

template <class Condition>
bool wait_for(Condition condition, std::chrono::milliseconds limit = wait_limit) {
  const auto deadline = steady::now() + limit;
  while (!condition()) {
    if (steady::now() > deadline) return false;
    std::this_thread::sleep_for(poll_interval);
  }
  return true;
}

std::uint64_t screen_hash() {
  std::uint64_t hash = 1469598103934665603ull;
  for (std::uint8_t byte : screen_copy()) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

}  // namespace

void set_up_headless_runtime(std::uint32_t time_of_day_ms) {
  reset_runtime_flags();  // among them no frame loop: screen changes need no hand-over
  {
    std::lock_guard<std::mutex> lock(dialog_mutex);
    dialog_texts.clear();
  }
  rt::set_message_box_presenter(record_dialog);
  rt::set_process_ender(refuse_process_end);

  driven_ms.store(0);
  clock_read_count.store(0);
  moved_to.store(0);
  reads_since_move.store(0);
  last_clock_sleep_at.store(0);
  rt::set_clock_source(driven_clock, driven_sleep);
  rt::set_clock_base(0, time_of_day_ms);

  test_support::start_runtime_state();

  game::forget_game_state();
}

void advance_clock(std::uint64_t ms) {
  driven_ms.fetch_add(ms);
  rt::wake_program_thread();  // a program asleep on the clock looks at once
}
std::uint64_t clock_now() { return driven_ms.load(); }
std::uint64_t clock_reads() { return clock_read_count.load(); }

int screen_width() {
  const rt::image_record* screen = rt::display_image.load();
  return screen == nullptr ? 0 : screen->width;
}

int screen_height() {
  const rt::image_record* screen = rt::display_image.load();
  return screen == nullptr ? 0 : screen->height;
}

int screen_pixel(int x, int y) {
  const rt::image_record* screen = rt::display_image.load();
  if (screen == nullptr || screen->is_text != 0 || x < 0 || y < 0 || x >= screen->width || y >= screen->height) {
    return -1;
  }
  return screen->pixels[static_cast<std::size_t>(y) * screen->width + x];
}

std::vector<std::uint8_t> screen_copy() {
  const rt::image_record* screen = rt::display_image.load();
  if (screen == nullptr || screen->pixels == nullptr) return {};
  const std::size_t bytes = static_cast<std::size_t>(screen->width) * screen->height * screen->bytes_per_pixel;
  return std::vector<std::uint8_t>(screen->pixels, screen->pixels + bytes);
}

headless_program::headless_program(program main, std::uint32_t time_of_day_ms, const std::string& record_path) {
  set_up_headless_runtime(time_of_day_ms);
  if (!record_path.empty()) {
    std::string error;
    if (!rt::start_recording(record_path, error)) {
      std::fprintf(stderr, "cannot record to %s: %s\n", record_path.c_str(), error.c_str());
      std::abort();
    }
    rt::begin_recording("skellwarden test", rt::command_line, rt::clock_base(), rt::ms_since_midnight());
    rt::connect_journal();
    rt::set_journal_clock(clock_now);  // not counted as the program's readings
  }
  program_thread_id.store(0);
  std::thread([main] {
    program_thread_id.store(this_thread_id());
    rt::run_program_thread(main);
  }).detach();
}

headless_program::~headless_program() {
  // As at the system's exit: the program thread parks at its next statement boundary (or at once
  // inside the closing prompt's wait), and is never joined.
  rt::begin_program_stop();
  if (!wait_for([] { return (rt::threads_done.load() & 1) != 0; })) {
    std::fprintf(stderr, "the program thread did not park\n");
    std::abort();
  }
  rt::finish_journal();
  rt::set_journal_clock(nullptr);
  rt::set_clock_source(nullptr);
  rt::set_message_box_presenter(nullptr);
  rt::set_process_ender(nullptr);
}

void headless_program::press(std::int32_t key_value) {
  if (frozen_) thaw();
  rt::key_pressed(key_value);
  rt::key_released(key_value);
}

bool headless_program::freeze() {
  if (frozen_) return true;
  // The hold of a pause: statement_check clears check_pending on entry and then waits while
  // pause_state is set.
  rt::pause_state.store(1);
  rt::request_statement_check();
  if (!wait_for([] { return rt::check_pending.load() == 0; }, 2s)) {
    rt::pause_state.store(0);
    rt::check_pending.store(0);
    return false;
  }
  frozen_ = true;
  return true;
}

void headless_program::thaw() {
  if (!frozen_) return;
  frozen_ = false;
  // A fresh request makes the program pass one more statement_check once it left the hold, so
  // that a freeze that follows at once cannot find it still inside the old one.
  rt::pause_state.store(0);
  rt::request_statement_check();
  wait_for([] { return rt::check_pending.load() == 0; }, 2s);
}

bool headless_program::run_until(const std::function<bool()>& check, std::chrono::milliseconds limit) {
  const auto deadline = steady::now() + limit;
  for (;;) {
    if (!freeze()) return false;
    if (check()) return true;
    thaw();
    if (steady::now() > deadline) return false;
    std::this_thread::sleep_for(poll_interval);
  }
}

bool headless_program::settle() {
  // Settled: four looks in a row find the same screen and no key waiting, and between two looks
  // the program slept again and again, as a loop that only polls for a key or for the clock does;
  // a program still drawing or working does not sleep (thread_sleeps.h). A loaded machine only
  // makes the looks come later. The clock was either not read between the looks (a wait for a
  // key) or read in every sleep (a wait for the clock).
  constexpr long sleeps_between_looks = 4;
  constexpr int quiet_looks_wanted = 3;
  if (!wait_for([] { return program_sleeps() >= 0; })) return false;
  const auto deadline = steady::now() + wait_limit;
  std::uint64_t last_hash = 0;
  std::uint64_t last_reads = 0;
  bool first_look = true;
  int quiet_looks = 0;
  while (steady::now() < deadline) {
    if (!freeze()) return false;
    const std::uint64_t hash = screen_hash();
    const std::uint64_t reads = clock_reads();
    const bool keys_taken = rt::key_buffer_count() == 0;
    const bool quiet =
        !first_look && keys_taken && hash == last_hash && (reads == last_reads || reads > last_reads + 2);
    thaw();
    const long sleeps_at_look = program_sleeps();
    quiet_looks = quiet ? quiet_looks + 1 : 0;
    if (quiet_looks >= quiet_looks_wanted) return true;
    first_look = false;
    last_hash = hash;
    last_reads = reads;
    if (!wait_for([sleeps_at_look] { return program_sleeps() >= sleeps_at_look + sleeps_between_looks; })) return false;
  }
  return false;
}

bool headless_program::wait_for_sleep() {
  const long sleeps_before = program_sleeps();
  return sleeps_before >= 0 && wait_for([sleeps_before] { return program_sleeps() > sleeps_before; });
}

bool headless_program::wait_for_clock_sleep() {
  if (frozen_) thaw();
  const std::uint64_t now = driven_ms.load();
  return wait_for([now] { return last_clock_sleep_at.load() >= now + 1; });
}

bool headless_program::next_frame() {
  if (frozen_) thaw();
  // Two ticks of the 18.2 Hz timer are 109.9 ms. Only readings of the new time count: the
  // program keeps reading the old one until the clock has moved.
  const std::uint64_t target = driven_ms.load() + 110;
  moved_to.store(target);
  reads_since_move.store(0);
  driven_ms.store(target);
  // The reading that ends the wait, the next frame's start and its picture, then two of its
  // wait: a game that ends after the wait reads the clock once more, for its time played.
  const auto deadline = steady::now() + wait_limit;
  std::uint64_t reads = reads_since_move.load();
  auto unchanged_since = steady::now();
  while (reads < 5) {
    std::this_thread::sleep_for(poll_interval);
    const std::uint64_t now_reads = reads_since_move.load();
    if (now_reads != reads) {
      reads = now_reads;
      unchanged_since = steady::now();
    } else if (steady::now() - unchanged_since > 1s || steady::now() > deadline) {
      // A second without a reading: the program left the frame loop (a frame of its own takes
      // well under that, even on a loaded machine).
      return false;
    }
  }
  return true;
}

namespace {

// The end of the process a replay asks for (it left its recording), noted instead of made: the
// program thread, which asks for it, parks. Written by the program thread, read once it parked.
std::atomic<int> replay_exit_code{-1};

void note_replay_end(int exit_code) {
  replay_exit_code.store(exit_code);
  rt::park_program_thread();
}

}  // namespace

replay_outcome replay_recording(headless_program::program main, const std::string& path, rt::gif_clip* clip) {
  replay_outcome outcome;
  set_up_headless_runtime();
  if (!rt::start_replay(path, true, outcome.error)) return outcome;
  rt::take_recorded_command_line_and_clock();
  replay_exit_code.store(-1);
  rt::set_process_ender(note_replay_end);
  rt::connect_journal();
  outcome.result = rt::run_headless_replay(main, clip, true);
  outcome.exit_code = replay_exit_code.load();
  outcome.final_page_hash = rt::visible_page_hash();
  rt::finish_journal();
  rt::set_journal_time_observer(nullptr);
  rt::set_clock_source(nullptr);
  rt::set_message_box_presenter(nullptr);
  rt::set_process_ender(nullptr);
  return outcome;
}

bool headless_program::parked() const { return (rt::threads_done.load() & 1) != 0; }

bool headless_program::end_at_closing_prompt() {
  const auto deadline = steady::now() + wait_limit;
  while (!parked() && steady::now() < deadline) {
    press('x');
    wait_for([this] { return parked(); }, 100ms);
  }
  return parked();
}

const std::vector<std::string>& headless_program::dialogs() const { return dialog_texts; }

}  // namespace test_support
