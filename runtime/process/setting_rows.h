// The player's settings, one row each: its key in the settings file, its default, how its value
// is read and checked, how it is shown, the option of the same name that wins over it and the
// help texts of both. The settings file's reader and rewriter, --settings, the option parser,
// the usage text and the manual page all go through these rows; a new setting is a name in
// `setting`, its row in setting_rows.cpp, and the code that uses its value.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// The settings, in the order of their rows (the order --settings prints them in).
enum class setting : int {
  window_scale,
  full_screen,
  screenshot_directory,
  pad_dead_zone,
};
inline constexpr std::size_t setting_count = 4;

// How a value is written and read.
enum class setting_kind {
  whole_number,  // from `lowest` to `highest`, or the row's `word` for 0 where it has one
  truth,         // true/false, yes/no, on/off, 1/0; an option of this kind is a switch
  folder,        // a folder's path, not empty
};

struct setting_row {
  setting id;
  const char* key;  // in the settings file and in --settings: "window_scale"
  setting_kind kind;
  int lowest = 0;             // whole_number: the range taken
  int highest = 0;            //
  const char* word;           // whole_number: a word the file takes for 0 ("desktop"); or nullptr
  const char* unit;           // whole_number: added to the bad value's line ("per cent"); or nullptr
  int default_number = 0;     // whole_number, truth (1 true): the value no one gave
  const char* default_shown;  // folder: what --settings shows when no one gave one; or nullptr
  const char* option;         // the long option that wins over the file ("scale"); or nullptr
  const char* option_value;   // the option's value in the usage ("N"); nullptr for a switch
  // The option's lines in the usage text, without their indent; the first follows the option.
  const char* option_help;
  // The manual page's entry (roff): the heading, then the paragraph; "{lowest}" and "{highest}"
  // stand for the range. The line naming the option that wins over it is added after it.
  const char* manual_heading;
  const char* manual_text;
};

// Every row, in the order of `setting`.
std::span<const setting_row> setting_rows();
const setting_row& row_of(setting id);

// The rows that have an option, in the order of the options' names (the usage's order).
std::vector<const setting_row*> rows_with_options();

// The row whose key is `key`, or nullptr.
const setting_row* row_with_key(std::string_view key);

// One setting's value as the file or the command line gave it.
struct setting_value {
  bool set = false;  // given (a bad value leaves it unset)
  int number = 0;    // whole_number (0: the row's word), truth (1 true, 0 false)
  std::string text;  // folder: its path
  int line = 0;      // the file's line that gave the key (0: none), kept for checks made later
};

// One value per row; those not given are unset.
struct settings_values {
  std::array<setting_value, setting_count> values;
  setting_value& operator[](setting id) { return values[static_cast<std::size_t>(id)]; }
  const setting_value& operator[](setting id) const { return values[static_cast<std::size_t>(id)]; }
};

}  // namespace rt
