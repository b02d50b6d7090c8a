// The player's settings file: the host's conveniences that the command line can also give (window
// scale, full screen at the start, the screenshot folder) and the pads' dead zone, kept between
// runs in $XDG_CONFIG_HOME/<the game's name>/settings.ini. Nothing here changes what the program
// computes: the settings only shape the window and where pictures go.
//
// The file is lines of "key = value"; blank lines and lines starting with '#' or ';' are
// comments. Which keys there are, and how each is read and shown, is setting_rows.h's. The parts
// here are pure (text in, values and problems out): reading and writing the file itself is
// settings_file.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/process/host_options.h"
#include "runtime/process/setting_rows.h"

namespace rt {

// The largest settings file read; a larger one is not a settings file a player wrote.
inline constexpr int largest_settings_file_bytes = 64 * 1024;

// A whole number from `lowest` to `highest`: decimal digits only, nothing around them (no sign,
// no space); -1 when the text is not one. Never overflows, however long the text.
int whole_number_from(std::string_view text, int lowest, int highest);

// Reads `text` as a value of `row` into `value`; false with `why` (the problem's text up to its
// "; the default is used") when the value is bad, `value` then unset.
bool read_setting_value(const setting_row& row, std::string_view text, setting_value& value, std::string& why);

// The value as the file writes it and --settings shows it: "desktop", "2", "true", "/home/me".
std::string setting_value_text(const setting_row& row, const setting_value& value);

// One line of the file that was not taken: its number (from 1; 0 for the whole file) and why.
struct settings_problem {
  int line = 0;
  std::string text;
};

struct parsed_settings {
  settings_values values;  // what the file says; a key it does not give (or gives badly) unset
  std::vector<settings_problem> problems;
};

// Reads the file's text. Unknown keys, bad values, repeated keys, lines that are no "key = value"
// and lines with bytes that are no text are problems; a bad or unknown line leaves the key at
// what it was (the default). Never throws, whatever the bytes.
parsed_settings parse_settings(const std::string& text);

// Where an effective setting came from.
enum class setting_source { built_in, file, option };

struct effective_setting {
  setting_value value;  // set: the option's or the file's; unset: the row's default
  setting_source source = setting_source::built_in;
};

// The settings the host starts with: each one the option's where the command line gave it, else
// the file's, else the built-in default.
struct effective_settings {
  std::array<effective_setting, setting_count> settings;
  effective_setting& operator[](setting id) { return settings[static_cast<std::size_t>(id)]; }
  const effective_setting& operator[](setting id) const { return settings[static_cast<std::size_t>(id)]; }
};

effective_settings merge_settings(const settings_values& file, const host_options& options);

// The options the host starts with: `options` with the effective settings in place of those the
// command line gave.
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
