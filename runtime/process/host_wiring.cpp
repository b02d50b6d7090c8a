#include "runtime/process/host_wiring.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/base/errors.h"
#include "runtime/core/journal.h"
#include "runtime/host/window/display_host.h"
#include "runtime/process/build_identity.h"
#include "runtime/process/session_settings.h"
#include "runtime/process/usage_text.h"

namespace rt {

namespace {

[[noreturn]] void print_and_exit(std::FILE* stream, const std::string& text, int exit_code) {
  std::fputs(text.c_str(), stream);
  std::fflush(nullptr);
  std::exit(exit_code);
}

// The folder screenshots are saved in, opened now so that a later change of the current
// directory does not move it; -1 with `error` set when it cannot be opened as a folder.
int open_screenshot_directory(const setting_value& folder, std::string& error) {
  const char* path = folder.set ? folder.text.c_str() : ".";
  const int directory = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0)
    error = std::string(program_name()) + ": --screenshot-dir '" + path + "': " + std::strerror(errno) + "\n";
  return directory;
}

// Starts the session's journal as the options ask: a recording file is created, a recording to
// replay is read and checked whole. Ends the process after one line when that fails.
void start_session_journal(const host_options& options) {
  std::string error;
  bool started = true;
  switch (options.recording) {
    case session_recording::none: return;
    case session_recording::record: started = start_recording(options.recording_path, error); break;
    case session_recording::replay:
    case session_recording::timedemo:
      started = start_replay(options.recording_path, options.recording == session_recording::timedemo, error);
      break;
  }
  if (!started) {
    print_and_exit(stderr,
                   std::string(program_name()) + ": " + recording_option_name(options.recording) + " '" +
                       options.recording_path + "': " + error + "\n",
                   exit_code_bad_option);
  }
}

// The display host's options from the session's settings; ends the process when the screenshot
// folder the command line named does not open.
display_host_options host_options_of(const host_options& options) {
  const settings_values& settings = options.settings;
  std::string error;
  display_host_options host;
  host.start_full_screen = settings[setting::full_screen].number != 0;
  host.window_scale = settings[setting::window_scale].number;
  host.screenshot_directory = open_screenshot_directory(settings[setting::screenshot_directory], error);
  host.screenshot_name_prefix = program_name();
  host.keep_window_choice = keep_window_choice;
  host.pad_dead_zone_percent = settings[setting::pad_dead_zone].number;
  host.pad_mapping_file = session_config_paths().pad_mapping_file;
  if (host.screenshot_directory < 0 && settings[setting::screenshot_directory].set) {
    print_and_exit(stderr, error, exit_code_bad_option);
  }
  return host;
}

}  // namespace

parsed_command_line take_host_options(int argc, char** argv) {
  parsed_command_line parsed = parse_host_options(argc, argv);
  if (parsed.action == host_action::show_settings) {
    const effective_settings effective = read_session_settings(parsed.options, true);
    print_and_exit(stdout, settings_report(session_config_paths().settings_file, effective), exit_code_ok);
  }
  if (parsed.action == host_action::run) {
    const bool windowed = parsed.options.recording != session_recording::timedemo;
    parsed.options = options_with_settings(parsed.options, read_session_settings(parsed.options, windowed));
  }
  switch (parsed.action) {
    case host_action::show_help: print_and_exit(stdout, usage_text(), exit_code_ok);
    case host_action::show_version: print_and_exit(stdout, version_line(), exit_code_ok);
    case host_action::refuse:
      print_and_exit(stderr, parsed.error + "\n" + (parsed.show_usage ? usage_line() : ""), exit_code_bad_option);
    case host_action::show_settings:
    case host_action::run: break;
  }
  if (parsed.options.recording != session_recording::timedemo &&
      !display_host_window_fits(parsed.options.settings[setting::window_scale].number)) {
    std::fflush(nullptr);
    std::exit(exit_code_bad_option);
  }
  set_display_host_options(host_options_of(parsed.options));
  start_session_journal(parsed.options);
  return parsed;
}

}  // namespace rt
