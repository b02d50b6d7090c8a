/*
 * Builds up the run-time's state for a session, from live input or from a recording. The lists
 * come first, then the command line and clock base, the journal's links and the first screen, the
 * order prepare_runtime_from_recording runs them in. The steps share the global command_line and
 * the clock base, which a recording stores and a replay puts back.
 */
#include "runtime/process/session_start.h"

#include "runtime/core/clock.h"
#include "runtime/core/journal.h"
#include "runtime/core/strings.h"
#include "runtime/graphics/font.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/page_hash.h"
#include "runtime/graphics/palette.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/process/build_identity.h"
#include "runtime/process/chain_handover.h"
#include "runtime/process/command_line_parts.h"
#include "runtime/process/host_options.h"

namespace rt {

std::string command_line;

void prepare_runtime_lists() {
  init_image_table();
  init_strings();  // clears conventional_memory first
  init_key_buffer();
}

void take_command_line_and_clock(const parsed_command_line& parsed, const std::string& program_directory) {
  // Tested first, so that a replay reads neither the live arguments nor the hand-over and begins
  // no recording.
  if (journal_replaying()) {
    take_recorded_command_line_and_clock();
    return;
  }
  command_line = join_arguments(parsed.program_arguments);
  take_chain_handover(command_line, program_directory);
  take_clock_base();
  if (parsed.options.recording == session_recording::record) {
    std::string build = version_line();
    build.pop_back();  // its line end
    // Begun last, because it stores the command line as the hand-over left it and the clock base
    // just taken.
    begin_recording(build, command_line, clock_base(), ms_since_midnight());
  }
}

void take_recorded_command_line_and_clock() {
  command_line = recorded_command_line();
  set_clock_base(recorded_clock_base_reading(), recorded_time_of_day_ms());
}

void connect_journal() {
  set_journal_page_hasher(visible_page_hash);
  journal_message_boxes_and_process_end();
}

void prepare_first_screen() {
  init_palettes();
  init_fonts();
  // The initial 80 by 25 text screen.
  set_screen_mode(0, 0, 0, 0, 0, screen_mode_given);
}

void prepare_runtime_from_recording() {
  prepare_runtime_lists();
  take_recorded_command_line_and_clock();
  connect_journal();
  prepare_first_screen();
}

}  // namespace rt
