// The host options: the part of the command line that the system itself takes before the
// program starts (usage, version, full screen, window scale, screenshot folder, recording and
// replaying the session). Everything else
// on the command line reaches the program's command_line, in its order.
//
// The options follow getopt_long's conventions ("--scale=2" or "--scale 2", unambiguous
// abbreviations such as "--full") with one rule of their own: host options come first. The first
// argument that is not a host option ends them, and it and every argument after it go to the
// program unchanged; "--" ends them too and is dropped. A program argument that begins with "-"
// therefore needs "--" before it, or it is refused as an unknown option.
#pragma once

#include <string>
#include <vector>

#include "runtime/process/setting_rows.h"

namespace rt {

// What the session does with a recording of its outside values (see runtime/core/journal.h).
enum class session_recording {
  none,
  record,    // --record FILE: play, writing the session to FILE
  replay,    // --replay FILE: play FILE's session again in the window, at its pace
  timedemo,  // --timedemo FILE: play FILE's session again without a window, as fast as it goes
};

struct host_options {
  // The settings the command line gave through their options (--fullscreen, --scale N,
  // --screenshot-dir DIR; setting_rows.h), those not given unset. Once merged with the settings
  // file (options_with_settings), every setting the session starts with.
  settings_values settings;
  session_recording recording = session_recording::none;
  std::string recording_path;  // the FILE of --record, --replay or --timedemo
  std::string clip_path;       // --clip OUT.gif (with --replay or --timedemo); empty = none
};

enum class host_action {
  run,            // start the program with `options`
  show_help,      // print the usage, end with exit code 0
  show_version,   // print the name and version, end with exit code 0
  show_settings,  // --settings: print the settings file's path and every effective setting with
                  // where it came from, end with exit code 0
  refuse,         // print `error` (and the usage line when asked), end with exit_code_bad_option
};

struct parsed_command_line {
  host_action action = host_action::run;
  host_options options;
  std::vector<std::string> program_arguments;  // in their order, host options taken out
  std::string error;                           // one line naming the option, for refuse
  bool show_usage = false;                     // refuse: the usage line follows (a misused option)
};

// Splits argv into the host options and the program's arguments. Uses getopt_long, whose scan
// state it resets first, so it may be called again (tests); not for two threads at once.
parsed_command_line parse_host_options(int argc, char** argv);

// "--record", "--replay" or "--timedemo"; "" for none.
const char* recording_option_name(session_recording recording);

}  // namespace rt
