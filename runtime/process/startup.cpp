#include "runtime/process/startup.h"

#include <string>

#include "runtime/base/errors.h"
#include "runtime/base/threads.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/host/window/display_host.h"
#include "runtime/os/files.h"
#include "runtime/process/allocator_tuning.h"
#include "runtime/process/command_line_parts.h"
#include "runtime/process/host_wiring.h"
#include "runtime/process/process_threads.h"
#include "runtime/process/replay_run.h"
#include "runtime/process/session_start.h"
#include "runtime/process/stop_signals.h"

namespace rt {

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
  if (!directory.empty()) os::change_directory(directory);  // else it stays as it was

  // The command line, then the chain hand-over; the clock base; the journal.
  take_command_line_and_clock(parsed, directory);
  connect_journal();
  if (parsed.options.recording == session_recording::replay) start_window_replay(parsed.options.clip_path);

  // The key state from the operating system.
  seed_key_state();

  // Palettes and fonts, and the initial 80 by 25 text screen.
  prepare_first_screen();

  // The program, event and frame threads, never joined.
  start_process_threads(main_program);

  // A hidden screen is waited for (never the case here).
  while (screen_hidden.load() != 0) sleep_ms(100);

  // The window, and this thread becomes the window thread.
  return run_display_host();
}

}  // namespace rt
