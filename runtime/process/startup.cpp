#include "runtime/process/startup.h"

#include <fenv.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <thread>

#include "runtime/graphics/screen_handover.h"
#include "runtime/process/chain_handover.h"
#include "runtime/process/host_options.h"
#include "runtime/process/stop_signals.h"
#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/base/threads.h"
#include "runtime/base/wakeups.h"
#include "runtime/core/clock.h"
#include "runtime/core/journal.h"
#include "runtime/graphics/page_hash.h"
#include "runtime/process/replay_run.h"
#include "runtime/core/strings.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/palette.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/host/frame/compose_frame.h"
#include "runtime/host/window/display_host.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/host/frame/frame_timing.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/host/dialog/message_box.h"
#include "runtime/graphics/font.h"

namespace rt {

std::string command_line;

namespace {

void raise_division_by_zero(int) {
  // A critical error: the box is shown and the process ends; this never returns to the fault.
  record_critical_error(critical_error::division_by_zero);
}

std::string executable_path() {
  char path[PATH_MAX + 1];
  const ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
  if (length <= 0) return {};
  return std::string(path, static_cast<std::size_t>(length));
}


// The event thread: serves the program's timed events until the exit. A program cannot register
// timed events (they are not supported), so it sleeps until the exit begins.
void event_thread_body() {
  name_this_thread("event");
  wait_for_program_stop();
  threads_done.fetch_or(2);
}

// The exit may go on once the program thread parked and the event thread ended. A program thread
// held by a message box cannot reach a statement boundary; the process then ends around it.
bool threads_stopped() {
  const int done = threads_done.load();
  if (done == 3) return true;
  return (done & 2) != 0 && program_thread_in_message_box.load() != 0;
}

[[noreturn]] void exit_sequence() {
  begin_program_stop();
  while (!threads_stopped()) sleep_ms(16);
  std::fflush(nullptr);
  end_process(exit_code_ok);
}

// The frame thread: a frame about every 32 ms, the lock keys in between, and the exit.
void frame_thread_body() {
  name_this_thread("frame");
  int toggle = 0;
  for (;;) {
    if (close_request.load() != 0) break;
    sleep_ms(frame_pass_ms);
    if (exit_requested.load() != 0) break;
    toggle ^= 1;
    if (toggle == 1) {
      if (auto_display.load() != 0) compose_frame();
      frame_counter.fetch_add(1);
    } else {
      lock_key_sync();
    }
  }
  exit_sequence();
}

}  // namespace

void run_program_thread(main_program_fn main_program) {
  name_this_thread("program");
  mark_program_thread();
  bind_journal_to_this_thread();
  prepare_program_thread_floating_point();
  main_program();
  exit_requested.store(1);
  park_program_thread();
}

void prepare_runtime_lists() {
  init_image_table();
  init_strings();  // clears conventional_memory first
  init_key_buffer();
}

void prepare_first_screen() {
  init_palettes();
  init_fonts();
  // The initial 80 by 25 text screen.
  set_screen_mode(0, 0, 0, 0, 0, screen_mode_given);
}

std::string join_arguments(const std::vector<std::string>& arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += arguments[i];
  }
  return joined;
}

std::string program_directory_of(const std::string& executable_path) {
  const std::size_t cut = executable_path.find_last_of("\\/:");
  if (cut == std::string::npos) return {};
  if (executable_path[cut] == ':') return executable_path.substr(0, cut + 1);
  if (cut == 0) return executable_path.substr(0, 1);  // the root itself
  return executable_path.substr(0, cut);
}

void prepare_program_thread_floating_point() {
#if defined(__x86_64__) || defined(__i386__)
  // x87 control word: precision control 11 (64-bit significand), rounding control 00 (nearest).
  unsigned short control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  control = static_cast<unsigned short>((control & ~0x0F00u) | 0x0300u);
  asm volatile("fldcw %0" : : "m"(control));
#endif
  fesetround(FE_TONEAREST);
  struct sigaction action {};
  action.sa_handler = raise_division_by_zero;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_NODEFER;
  sigaction(SIGFPE, &action, nullptr);
}

// Large blocks (frames, window-sized buffers, big images) come from their own mappings and go
// back to the system when freed. Left to itself the allocator raises that threshold to the size
// of the largest block freed, after which such blocks come from the heap and a few of them stay
// resident for good after the window has been full screen once.
void keep_large_blocks_returnable() {
#ifdef __GLIBC__
  constexpr int large_block_bytes = 256 * 1024;
  mallopt(M_MMAP_THRESHOLD, large_block_bytes);
  mallopt(M_TRIM_THRESHOLD, 4 * large_block_bytes);
#endif
}

namespace {

// The command line and the clock base: a replay's from its recording; otherwise the arguments
// (after the chain hand-over) and the clock at the turn of a wall-clock second, which a
// recording then starts with.
void take_command_line_and_clock(const parsed_command_line& parsed, const std::string& directory) {
  if (journal_replaying()) {
    take_recorded_command_line_and_clock();
    return;
  }
  command_line = join_arguments(parsed.program_arguments);
  take_chain_handover(command_line, directory);
  take_clock_base();
  if (parsed.options.recording == session_recording::record) {
    std::string build = version_line();
    build.pop_back();  // its line end
    begin_recording(build, command_line, clock_base(), ms_since_midnight());
  }
}

}  // namespace

void take_recorded_command_line_and_clock() {
  command_line = recorded_command_line();
  set_clock_base(recorded_clock_base_reading(), recorded_time_of_day_ms());
}

void connect_journal() {
  set_journal_page_hasher(visible_page_hash);
  journal_message_boxes_and_process_end();
}

int run_process(int argc, char** argv, main_program_fn main_program) {
  keep_large_blocks_returnable();
  take_process_start(built_platform(), argc, argv);
  // The host options (help, version, full screen, scale, screenshot folder, recordings) before
  // anything else.
  const parsed_command_line parsed = take_host_options(argc, argv);

  // Ctrl+C, SIGTERM and SIGHUP end the process as the close button does, from here on.
  install_stop_signal_handlers();

  // A timedemo runs the program without a window.
  if (parsed.options.recording == session_recording::timedemo) run_timedemo(main_program, parsed.options.clip_path);

  // The display host's seams and frame slots, its texture store and the key state reader.
  const bool host_ready = prepare_display_host();
  if (!host_ready) record_critical_error(critical_error::out_of_memory);

  // The run-time's lists and the image table, conventional memory, the key buffer and the fixed
  // strings.
  prepare_runtime_lists();

  // The program's directory becomes the current directory.
  const std::string directory = program_directory_of(executable_path());
  if (!directory.empty() && chdir(directory.c_str()) != 0) {
    // The current directory stays as it was.
  }

  // The command line, then the chain hand-over; the clock base; the journal.
  take_command_line_and_clock(parsed, directory);
  connect_journal();
  if (parsed.options.recording == session_recording::replay) start_window_replay(parsed.options.clip_path);

  // The key state from the operating system.
  seed_key_state();

  // Palettes and fonts, and the initial 80 by 25 text screen.
  prepare_first_screen();

  // The program, event and frame threads, never joined.
  std::thread(run_program_thread, main_program).detach();
  std::thread(event_thread_body).detach();
  frame_loop_started.store(1);
  std::thread(frame_thread_body).detach();

  // A hidden screen is waited for (never the case here).
  while (screen_hidden.load() != 0) sleep_ms(100);

  // The window, and this thread becomes the window thread.
  return run_display_host();
}

}  // namespace rt
