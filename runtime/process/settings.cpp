/*
 * Turns the settings file's text into values and problems, merges those values with the command
 * line's and the defaults, and writes values back as text. parse_settings splits lines and lets
 * read_setting_value check each value against its row; merge_settings then picks one source per
 * setting, which settings_report shows and options_with_settings hands on. For the way back,
 * settings_text_with replaces lines in the old text with those from format_settings. Reading and
 * writing share the rows and the same trimming, so that a written value reads back as itself. No
 * state is kept between calls.
 */
#include "runtime/process/settings.h"

#include <cstdio>
#include <string_view>

#include "runtime/process/build_identity.h"

namespace rt {

namespace {

// The longest piece of a bad line quoted back to the player.
constexpr std::size_t largest_quoted_bytes = 40;

// A carriage return goes only at the end, which lets files with CR LF line ends read like the
// others.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Control bytes (a tab apart) and DEL: what a text file a player wrote does not hold.
bool is_text(std::string_view line) {
  for (const char c : line) {
    // Without the cast, bytes above 0x7F could be negative and count as control bytes; a folder's
    // path in UTF-8 would then be refused.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
  }
  return true;
}

// A piece of the file as it may be shown on a terminal: printable ASCII, cut short.
std::string quoted(std::string_view text) {
  std::string shown = "'";
  for (std::size_t i = 0; i < text.size() && i < largest_quoted_bytes; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Works byte by byte, so a two-byte UTF-8 letter shows as two question marks.
    shown += byte >= 0x20 && byte < 0x7F ? text[i] : '?';
  }
  if (text.size() > largest_quoted_bytes) shown += "...";
  return shown + "'";
}

// 1 true, 0 false, -1 neither.
int truth(std::string_view text) {
  for (const char* yes : {"true", "yes", "on", "1"}) {
    if (text == yes) return 1;
  }
  for (const char* no : {"false", "no", "off", "0"}) {
    if (text == no) return 0;
  }
  return -1;
}

const char* source_name(setting_source source) {
  switch (source) {
    case setting_source::built_in: return "default";
    case setting_source::file: return "file";
    case setting_source::option: return "option";
  }
  return "";
}

// One "key = value" line of the report, the source in a column of its own.
std::string report_line(const char* key, const std::string& value, setting_source source) {
  std::string line = std::string(key) + " = " + value;
  // Pads only: "window_scale = 2" has 16 characters and gets 16 spaces, while a longer line keeps
  // its whole value and pushes the source to the right.
  if (line.size() < 32) line.resize(32, ' ');
  return line + " (" + source_name(source) + ")\n";
}

}  // namespace

int whole_number_from(std::string_view text, int lowest, int highest) {
  // Needed because the loop would leave an empty text at 0, which a range starting at 0 would
  // accept.
  if (text.empty()) return -1;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    // With `highest` 64, "9999" goes 9, 99 and stays at 99, which the range check refuses. The
    // digits after that are still checked, but no longer added, so the value stays below ten times
    // `highest` plus ten.
    if (value <= highest) value = value * 10 + (c - '0');  // past `highest` it stays past it
  }
  return value >= lowest && value <= highest ? static_cast<int>(value) : -1;
}

bool read_setting_value(const setting_row& row, std::string_view text, setting_value& value, std::string& why) {
  // Unset until the end, so that a bad value also takes back what an earlier line with the same
  // key gave.
  value.set = false;
  switch (row.kind) {
    case setting_kind::whole_number: {
      // The word is tried before the digits: "desktop" gives 0 for window_scale, but a written "0"
      // is below its lowest, 1, and fails. Since -1 means failure, a row's range must not go below
      // 0.
      const int number = row.word != nullptr && text == row.word ? 0 : whole_number_from(text, row.lowest, row.highest);
      if (number < 0) {
        why = std::string(row.key) + " " + quoted(text) + " is no whole number from " + std::to_string(row.lowest) +
              " to " + std::to_string(row.highest);
        if (row.word != nullptr) why += std::string(" nor '") + row.word + "'";
        if (row.unit != nullptr) why += std::string(" (") + row.unit + ")";
        return false;
      }
      value.number = number;
      break;
    }
    case setting_kind::truth: {
      const int on = truth(text);
      if (on < 0) {
        why = std::string(row.key) + " " + quoted(text) + " is neither true nor false";
        return false;
      }
      value.number = on;
      break;
    }
    case setting_kind::folder:
      if (text.empty()) {
        why = std::string(row.key) + " names no folder";
        return false;
      }
      value.text = std::string(text);
      break;
  }
  value.set = true;
  return true;
}

std::string setting_value_text(const setting_row& row, const setting_value& value) {
  switch (row.kind) {
    case setting_kind::whole_number:
      return value.number == 0 && row.word != nullptr ? std::string(row.word) : std::to_string(value.number);
    case setting_kind::truth: return value.number != 0 ? "true" : "false";
    case setting_kind::folder: return value.text;
  }
  return "";
}

// Goes through the text once; for a repeated key the last line decides, even when its value is bad
// and the default returns.
parsed_settings parse_settings(const std::string& text) {
  parsed_settings parsed;
  std::vector<std::string_view> seen;
  std::string_view rest = text;
  for (int number = 1; !rest.empty(); ++number) {
    const std::size_t end = rest.find('\n');
    // On a last line without a line break `end` is npos, and substr then takes all that is left.
    const std::string_view line = trimmed(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (!is_text(line)) {
      parsed.problems.push_back({number, "bytes that are no text; the line is ignored"});
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      parsed.problems.push_back({number, quoted(line) + " is no 'key = value' line; it is ignored"});
      continue;
    }
    const std::string_view key = trimmed(line.substr(0, equals));
    // Split at the first equals sign only, so a folder's path may itself contain one.
    const std::string_view value = trimmed(line.substr(equals + 1));
    const setting_row* row = row_with_key(key);
    if (row == nullptr) {
      parsed.problems.push_back({number, "unknown key " + quoted(key) + "; it is ignored"});
      continue;
    }
    setting_value& taken = parsed.values[row->id];
    // Noted before the value is read, so the slot names the line of the key's last appearance,
    // good or bad.
    taken.line = number;
    std::string why;
    if (!read_setting_value(*row, value, taken, why)) {
      parsed.problems.push_back({number, why + "; the default is used"});
    } else {
      // Only a good value is reported as a repeat; a bad one has already got its own problem line.
      for (const std::string_view earlier : seen) {
        if (earlier != key) continue;
        parsed.problems.push_back({number, std::string(key) + " is given again; this line counts"});
        break;
      }
    }
    // Bad values are remembered too, so a good line after a bad one is also reported as given
    // again. The views point into `text`, which outlives them.
    seen.push_back(key);
  }
  return parsed;
}

effective_settings merge_settings(const settings_values& file, const host_options& options) {
  effective_settings effective;
  for (const setting_row& row : setting_rows()) {
    effective_setting& merged = effective[row.id];
    if (options.settings[row.id].set) {
      merged = {options.settings[row.id], setting_source::option};
    } else if (file[row.id].set) {
      merged = {file[row.id], setting_source::file};
    } else {
      // `set` stays false here although the number is filled in, which lets settings_report tell a
      // default from a given value.
      merged.value.number = row.default_number;
    }
  }
  return effective;
}

host_options options_with_settings(const host_options& options, const effective_settings& effective) {
  host_options merged = options;
  // Copies defaults as well: their numbers arrive in the options with `set` still false.
  for (const setting_row& row : setting_rows()) merged.settings[row.id] = effective[row.id].value;
  return merged;
}

std::string settings_report(const std::string& path, const effective_settings& effective) {
  std::string report =
      "settings file: " + (path.empty() ? std::string("(none: neither XDG_CONFIG_HOME nor HOME is set)") : path) + "\n";
  for (const setting_row& row : setting_rows()) {
    const effective_setting& shown = effective[row.id];
    // An unset folder has an empty text, so the row's own wording stands in for it. An unset
    // window_scale has no such wording and shows its 0 as "desktop".
    const bool default_named = !shown.value.set && row.default_shown != nullptr;
    report +=
        report_line(row.key, default_named ? row.default_shown : setting_value_text(row, shown.value), shown.source);
  }
  return report;
}

std::string settings_problem_line(const std::string& path, const settings_problem& problem) {
  if (problem.line <= 0) return path + ": " + problem.text;
  return path + ":" + std::to_string(problem.line) + ": " + problem.text;
}

std::string format_settings(const settings_values& values) {
  std::string text = std::string("# Settings of ") + program_name() +
                     ", one \"key = value\" a line; options on the command line win over them.\n";
  for (const setting_row& row : setting_rows()) {
    if (!values[row.id].set) continue;
    const std::string value = setting_value_text(row, values[row.id]);
    // A value that would not read back as itself (empty, a line break, spaces around it) is left out.
    if (value.empty() || !is_text(value) || trimmed(value).size() != value.size()) continue;
    text += std::string(row.key) + " = " + value + "\n";
  }
  return text;
}

// For example, "fullscreen = true" followed by "pad_dead_zone = 10", with full screen changed to
// false, becomes "pad_dead_zone = 10" followed by "fullscreen = false".
std::string settings_text_with(const std::string& text, const settings_values& changes) {
  const std::string added = format_settings(changes);
  const std::string new_lines = added.substr(added.find('\n') + 1);  // without the comment line
  if (text.empty()) return added;
  std::string kept;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    // The line keeps its line break, so that the lines kept are copied byte for byte.
    const std::string_view line = end == std::string_view::npos ? rest : rest.substr(0, end + 1);
    rest.remove_prefix(line.size());
    const std::string_view content = trimmed(line.substr(0, line.find('\n')));
    const std::size_t equals = content.find('=');
    const setting_row* row =
        equals == std::string_view::npos ? nullptr : row_with_key(trimmed(content.substr(0, equals)));
    // Each line giving a changed key goes, repeats included. A commented-out "#fullscreen = true"
    // stays, as its key would be "#fullscreen", which no row has.
    const bool replaced = row != nullptr && changes[row->id].set;
    if (!replaced) kept += line;
  }
  // Without this, the first new line would run on from a last line that had no line break.
  if (!kept.empty() && kept.back() != '\n') kept += '\n';
  return kept + new_lines;
}

std::string settings_file_path(const char* xdg_config_home, const char* home) {
  std::string folder;
  // A relative XDG_CONFIG_HOME is passed over and HOME is tried instead.
  if (xdg_config_home != nullptr && xdg_config_home[0] == '/') {
    folder = xdg_config_home;
  } else if (home != nullptr && home[0] != '\0') {
    folder = std::string(home) + "/.config";
  } else {
    return "";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The root folder becomes empty, because the slash added below would otherwise make the path
  // start with two.
  if (folder == "/") folder.clear();
  return folder + "/" + program_name() + "/settings.ini";
}

std::string pad_mapping_file_path(const char* xdg_config_home, const char* home) {
  const std::string settings = settings_file_path(xdg_config_home, home);
  if (settings.empty()) return "";
  // Cuts after the last slash, which the path has whenever it is not empty.
  return settings.substr(0, settings.rfind('/') + 1) + "gamecontrollerdb.txt";
}

}  // namespace rt
