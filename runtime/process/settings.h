// The player's settings file: the host's conveniences that the command line can also give (window
// scale, full screen at the start, the screenshot folder) and the pads' dead zone, kept between
// runs in $XDG_CONFIG_HOME/skellwarden/settings.ini. Nothing here changes what the program
// computes: the settings only shape the window and where pictures go.
//
// The file is lines of "key = value"; blank lines and lines starting with '#' or ';' are
// comments. The parts here are pure (text in, values and problems out): reading and writing the
// file itself is settings_file.h.
#pragma once

#include <string>
#include <vector>

#include "runtime/process/host_options.h"

namespace rt {

// The pads' dead zone in per cent of the stick's travel when neither the file nor anything else
// gives one, and the largest accepted.
inline constexpr int default_pad_dead_zone_percent = 25;
inline constexpr int largest_pad_dead_zone_percent = 90;

// The largest settings file read; a larger one is not a settings file a player wrote.
inline constexpr int largest_settings_file_bytes = 64 * 1024;

// What the file says; a key it does not give (or gives badly) is left unset.
struct settings_values {
  bool window_scale_set = false;
  int window_scale = 0;  // "window_scale": 1..64, or "desktop" (0): the desktop's scale
  bool full_screen_set = false;
  bool full_screen = false;  // "fullscreen": true/false, yes/no, on/off, 1/0
  bool screenshot_directory_set = false;
  std::string screenshot_directory;  // "screenshot_dir": a folder's path
  bool pad_dead_zone_set = false;
  int pad_dead_zone_percent = default_pad_dead_zone_percent;  // "pad_dead_zone": 0..90
  // The lines that gave the two values checked against the machine later (the desktop's size,
  // the folder), for a problem found then; 0 when not given.
  int window_scale_line = 0;
  int screenshot_directory_line = 0;
};

// One line of the file that was not taken: its number (from 1; 0 for the whole file) and why.
struct settings_problem {
  int line = 0;
  std::string text;
};

struct parsed_settings {
  settings_values values;
  std::vector<settings_problem> problems;
};

// Reads the file's text. Unknown keys, bad values, repeated keys, lines that are no "key = value"
// and lines with bytes that are no text are problems; a bad or unknown line leaves the key at
// what it was (the default). Never throws, whatever the bytes.
parsed_settings parse_settings(const std::string& text);

// Where an effective setting came from.
enum class setting_source { built_in, file, option };

// The settings the host starts with: each one the option's where the command line gave it, else
// the file's, else the built-in default.
struct effective_settings {
  int window_scale = 0;  // 0: the desktop's scale
  setting_source window_scale_source = setting_source::built_in;
  bool full_screen = false;
  setting_source full_screen_source = setting_source::built_in;
  bool screenshot_directory_given = false;  // false: the current directory
  std::string screenshot_directory;
  setting_source screenshot_directory_source = setting_source::built_in;
  int pad_dead_zone_percent = default_pad_dead_zone_percent;
  setting_source pad_dead_zone_source = setting_source::built_in;
};

effective_settings merge_settings(const settings_values& file, const host_options& options);

// The options the host starts with: `options` with the file's values where the command line
// gave none.
host_options options_with_settings(const host_options& options, const effective_settings& effective);

// What --settings prints: the file's path, then one line per setting with its value and source:
//   window_scale = 2            (file)
std::string settings_report(const std::string& path, const effective_settings& effective);

// One line for standard error about a problem of the file at `path`: "<path>:<line>: <text>".
std::string settings_problem_line(const std::string& path, const settings_problem& problem);

// The file's text for `values`: the keys that are set, one per line, after a comment line. A
// value that could not be read back (a folder's path with a line break) is left out.
std::string format_settings(const settings_values& values);

// The file's text `text` with the keys that `changes` sets given their new values: every line
// that gives one of those keys goes, the new lines are added at the end, and every other line
// (comments, other keys, lines not taken) stays as the player wrote it. An empty text gets
// format_settings's comment line first.
std::string settings_text_with(const std::string& text, const settings_values& changes);

// The settings file's path from $XDG_CONFIG_HOME and $HOME as given (null: unset): XDG_CONFIG_HOME
// when it is an absolute path, else HOME's .config; empty when neither gives a place.
std::string settings_file_path(const char* xdg_config_home, const char* home);

// The player's pad mappings (gamecontrollerdb.txt, in the format of SDL's community database)
// beside the settings file, from the same variables; empty when neither gives a place.
std::string pad_mapping_file_path(const char* xdg_config_home, const char* home);

}  // namespace rt
