#include "runtime/process/session_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/process/build_identity.h"
#include "runtime/process/settings_file.h"

namespace rt {

namespace {

// The operating system's part: the environment's two variables.
config_paths config_paths_from_environment() {
  const char* xdg_config_home = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  return {settings_file_path(xdg_config_home, home), pad_mapping_file_path(xdg_config_home, home)};
}

// Whether `path` opens as a folder; the system's reason in `reason` when not.
bool folder_opens(const std::string& path, std::string& reason) {
  const int directory = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) {
    reason = std::strerror(errno);
    return false;
  }
  close(directory);
  return true;
}

// The settings file's problems, as one line on standard error: the first problem, and how many
// more lines were not taken.
void report_settings_problems(const std::string& path, std::vector<settings_problem> problems) {
  if (problems.empty()) return;
  // The file's order: the whole file's problem, then the lines from the top.
  std::stable_sort(problems.begin(), problems.end(),
                   [](const settings_problem& a, const settings_problem& b) { return a.line < b.line; });
  std::string line = settings_problem_line(path, problems.front());
  if (problems.size() > 1) line += " (and " + std::to_string(problems.size() - 1) + " more lines not taken)";
  std::fprintf(stderr, "%s: %s\n", program_name(), line.c_str());
}

// A setting from the file that the machine does not take goes back to its default.
void drop_to_default(effective_setting& dropped, setting id) {
  dropped = {};
  dropped.value.number = row_of(id).default_number;
}

// A window scale from the file that the desktop does not hold.
void check_window_scale(effective_settings& effective, const parsed_settings& parsed,
                        std::vector<settings_problem>& problems) {
  effective_setting& scale = effective[setting::window_scale];
  if (scale.source != setting_source::file || scale.value.number <= 1) return;
  const int largest = display_host_largest_window_scale();
  if (largest <= 0 || scale.value.number <= largest) return;
  problems.push_back({parsed.values[setting::window_scale].line,
                      "window_scale " + std::to_string(scale.value.number) + " does not fit the desktop (" +
                          std::to_string(largest) + " is the largest); the default is used"});
  drop_to_default(scale, setting::window_scale);
}

// A screenshot folder from the file that does not open.
void check_screenshot_folder(effective_settings& effective, const parsed_settings& parsed,
                             std::vector<settings_problem>& problems) {
  effective_setting& folder = effective[setting::screenshot_directory];
  std::string reason;
  if (folder.source != setting_source::file || folder_opens(folder.value.text, reason)) return;
  problems.push_back({parsed.values[setting::screenshot_directory].line,
                      "screenshot_dir '" + folder.value.text + "': " + reason + "; the default is used"});
  drop_to_default(folder, setting::screenshot_directory);
}

}  // namespace

const config_paths& session_config_paths() {
  static const config_paths paths = config_paths_from_environment();
  return paths;
}

effective_settings read_session_settings(const host_options& options, bool check_desktop) {
  const std::string& path = session_config_paths().settings_file;
  const settings_file_text file = read_settings_file(path);
  parsed_settings parsed = parse_settings(file.text);
  if (file.problem) parsed.problems.insert(parsed.problems.begin(), settings_problem{0, file.why});
  effective_settings effective = merge_settings(parsed.values, options);
  if (check_desktop) check_window_scale(effective, parsed, parsed.problems);
  check_screenshot_folder(effective, parsed, parsed.problems);
  report_settings_problems(path, parsed.problems);
  return effective;
}

void keep_window_choice(const window_choice& choice) {
  const std::string& path = session_config_paths().settings_file;
  if (path.empty()) return;
  const settings_file_text file = read_settings_file(path);
  std::string error;
  if (file.problem) {
    error = path + " " + file.why.substr(0, file.why.find(';'));
  } else {
    settings_values changes;
    changes[setting::full_screen].set = choice.full_screen_chosen;
    changes[setting::full_screen].number = choice.full_screen ? 1 : 0;
    changes[setting::window_scale].set = choice.window_scale > 0;
    changes[setting::window_scale].number = choice.window_scale;
    if (write_settings_file(path, settings_text_with(file.text, changes), error)) return;
  }
  std::fprintf(stderr, "%s: the window's settings are not kept: %s\n", program_name(), error.c_str());
}

}  // namespace rt
