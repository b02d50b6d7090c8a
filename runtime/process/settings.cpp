#include "runtime/process/settings.h"

#include <cstdio>
#include <string_view>

namespace rt {

namespace {

constexpr int largest_window_scale_setting = 64;

// The longest piece of a bad line quoted back to the player.
constexpr std::size_t largest_quoted_bytes = 40;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Control bytes (a tab apart) and DEL: what a text file a player wrote does not hold.
bool is_text(std::string_view line) {
  for (const char c : line) {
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
    shown += byte >= 0x20 && byte < 0x7F ? text[i] : '?';
  }
  if (text.size() > largest_quoted_bytes) shown += "...";
  return shown + "'";
}

// A whole number from `lowest` to `highest`, nothing around it; -1 when the text is not one.
int whole_number(std::string_view text, int lowest, int highest) {
  if (text.empty() || text.size() > 3) return -1;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value >= lowest && value <= highest ? value : -1;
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
  if (line.size() < 32) line.resize(32, ' ');
  return line + " (" + source_name(source) + ")\n";
}

// Takes one known key's value into `values`; false (with `why`) when the value is bad, the key
// then left unset.
bool take_value(std::string_view key, std::string_view value, settings_values& values, std::string& why) {
  if (key == "window_scale") {
    values.window_scale_set = false;
    const int scale = value == "desktop" ? 0 : whole_number(value, 1, largest_window_scale_setting);
    if (scale < 0) {
      why = "window_scale " + quoted(value) + " is no whole number from 1 to 64 nor 'desktop'";
      return false;
    }
    values.window_scale_set = true;
    values.window_scale = scale;
  } else if (key == "fullscreen") {
    values.full_screen_set = false;
    const int on = truth(value);
    if (on < 0) {
      why = "fullscreen " + quoted(value) + " is neither true nor false";
      return false;
    }
    values.full_screen_set = true;
    values.full_screen = on == 1;
  } else if (key == "screenshot_dir") {
    values.screenshot_directory_set = false;
    if (value.empty()) {
      why = "screenshot_dir names no folder";
      return false;
    }
    values.screenshot_directory_set = true;
    values.screenshot_directory = std::string(value);
  } else {  // pad_dead_zone
    values.pad_dead_zone_set = false;
    const int percent = whole_number(value, 0, largest_pad_dead_zone_percent);
    if (percent < 0) {
      why = "pad_dead_zone " + quoted(value) + " is no whole number from 0 to 90 (per cent)";
      return false;
    }
    values.pad_dead_zone_set = true;
    values.pad_dead_zone_percent = percent;
  }
  return true;
}

}  // namespace

parsed_settings parse_settings(const std::string& text) {
  parsed_settings parsed;
  std::vector<std::string_view> seen;
  std::string_view rest = text;
  for (int number = 1; !rest.empty(); ++number) {
    const std::size_t end = rest.find('\n');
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
    const std::string_view value = trimmed(line.substr(equals + 1));
    if (key != "window_scale" && key != "fullscreen" && key != "screenshot_dir" && key != "pad_dead_zone") {
      parsed.problems.push_back({number, "unknown key " + quoted(key) + "; it is ignored"});
      continue;
    }
    std::string why;
    if (key == "window_scale") parsed.values.window_scale_line = number;
    if (key == "screenshot_dir") parsed.values.screenshot_directory_line = number;
    if (!take_value(key, value, parsed.values, why)) {
      parsed.problems.push_back({number, why + "; the default is used"});
    } else {
      for (const std::string_view earlier : seen) {
        if (earlier != key) continue;
        parsed.problems.push_back({number, std::string(key) + " is given again; this line counts"});
        break;
      }
    }
    seen.push_back(key);
  }
  return parsed;
}

effective_settings merge_settings(const settings_values& file, const host_options& options) {
  effective_settings effective;
  if (options.window_scale > 0) {
    effective.window_scale = options.window_scale;
    effective.window_scale_source = setting_source::option;
  } else if (file.window_scale_set) {
    effective.window_scale = file.window_scale;
    effective.window_scale_source = setting_source::file;
  }
  if (options.start_full_screen) {
    effective.full_screen = true;
    effective.full_screen_source = setting_source::option;
  } else if (file.full_screen_set) {
    effective.full_screen = file.full_screen;
    effective.full_screen_source = setting_source::file;
  }
  if (options.screenshot_directory_given) {
    effective.screenshot_directory_given = true;
    effective.screenshot_directory = options.screenshot_directory;
    effective.screenshot_directory_source = setting_source::option;
  } else if (file.screenshot_directory_set) {
    effective.screenshot_directory_given = true;
    effective.screenshot_directory = file.screenshot_directory;
    effective.screenshot_directory_source = setting_source::file;
  }
  if (file.pad_dead_zone_set) {
    effective.pad_dead_zone_percent = file.pad_dead_zone_percent;
    effective.pad_dead_zone_source = setting_source::file;
  }
  return effective;
}

host_options options_with_settings(const host_options& options, const effective_settings& effective) {
  host_options merged = options;
  merged.window_scale = effective.window_scale;
  merged.start_full_screen = effective.full_screen;
  merged.screenshot_directory_given = effective.screenshot_directory_given;
  merged.screenshot_directory = effective.screenshot_directory;
  return merged;
}

std::string settings_report(const std::string& path, const effective_settings& effective) {
  std::string report =
      "settings file: " + (path.empty() ? std::string("(none: neither XDG_CONFIG_HOME nor HOME is set)") : path) + "\n";
  report += report_line("window_scale",
                        effective.window_scale > 0 ? std::to_string(effective.window_scale) : std::string("desktop"),
                        effective.window_scale_source);
  report += report_line("fullscreen", effective.full_screen ? "true" : "false", effective.full_screen_source);
  report += report_line("screenshot_dir",
                        effective.screenshot_directory_given ? effective.screenshot_directory : std::string("."),
                        effective.screenshot_directory_source);
  report +=
      report_line("pad_dead_zone", std::to_string(effective.pad_dead_zone_percent), effective.pad_dead_zone_source);
  return report;
}

std::string settings_problem_line(const std::string& path, const settings_problem& problem) {
  if (problem.line <= 0) return path + ": " + problem.text;
  return path + ":" + std::to_string(problem.line) + ": " + problem.text;
}

std::string format_settings(const settings_values& values) {
  std::string text =
      "# Settings of skellwarden, one \"key = value\" a line; options on the command line win over them.\n";
  if (values.window_scale_set) {
    text +=
        "window_scale = " + (values.window_scale > 0 ? std::to_string(values.window_scale) : std::string("desktop")) +
        "\n";
  }
  if (values.full_screen_set) text += std::string("fullscreen = ") + (values.full_screen ? "true" : "false") + "\n";
  if (values.screenshot_directory_set && !values.screenshot_directory.empty() && is_text(values.screenshot_directory) &&
      trimmed(values.screenshot_directory).size() == values.screenshot_directory.size()) {
    text += "screenshot_dir = " + values.screenshot_directory + "\n";
  }
  if (values.pad_dead_zone_set) text += "pad_dead_zone = " + std::to_string(values.pad_dead_zone_percent) + "\n";
  return text;
}

std::string settings_text_with(const std::string& text, const settings_values& changes) {
  const std::string added = format_settings(changes);
  const std::string new_lines = added.substr(added.find('\n') + 1);  // without the comment line
  if (text.empty()) return added;
  std::string kept;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = end == std::string_view::npos ? rest : rest.substr(0, end + 1);
    rest.remove_prefix(line.size());
    const std::string_view content = trimmed(line.substr(0, line.find('\n')));
    const std::size_t equals = content.find('=');
    const std::string_view key =
        equals == std::string_view::npos ? std::string_view() : trimmed(content.substr(0, equals));
    const bool replaced = (key == "window_scale" && changes.window_scale_set) ||
                          (key == "fullscreen" && changes.full_screen_set) ||
                          (key == "screenshot_dir" && changes.screenshot_directory_set) ||
                          (key == "pad_dead_zone" && changes.pad_dead_zone_set);
    if (!replaced) kept += line;
  }
  if (!kept.empty() && kept.back() != '\n') kept += '\n';
  return kept + new_lines;
}

std::string settings_file_path(const char* xdg_config_home, const char* home) {
  std::string folder;
  if (xdg_config_home != nullptr && xdg_config_home[0] == '/') {
    folder = xdg_config_home;
  } else if (home != nullptr && home[0] != '\0') {
    folder = std::string(home) + "/.config";
  } else {
    return "";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder == "/") folder.clear();
  return folder + "/skellwarden/settings.ini";
}

std::string pad_mapping_file_path(const char* xdg_config_home, const char* home) {
  const std::string settings = settings_file_path(xdg_config_home, home);
  if (settings.empty()) return "";
  return settings.substr(0, settings.rfind('/') + 1) + "gamecontrollerdb.txt";
}

}  // namespace rt
