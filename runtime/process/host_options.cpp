#include "runtime/process/host_options.h"

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/base/errors.h"
#include "runtime/core/journal.h"
#include "runtime/host/window/display_host.h"
#include "runtime/process/settings.h"
#include "runtime/process/settings_file.h"

namespace rt {

namespace {

// The build's name and version (CMake's project name and VERSION, given to this file alone).
constexpr const char* build_name = SKELL_BUILD_NAME;
constexpr const char* build_version = SKELL_BUILD_VERSION;

// The largest --scale accepted on the command line; the desktop's size limits it further when
// the window opens.
constexpr int largest_window_scale = 64;

// The short option -h, and the long options' own numbers above every character, so that getopt's
// optopt tells a refused short option (a character) from a refused long one.
enum option_id : int {
  short_help_option = 'h',
  help_option = 1000,
  version_option,
  fullscreen_option,
  scale_option,
  screenshot_dir_option,
  record_option,
  replay_option,
  timedemo_option,
  clip_option,
  settings_option,
};

constexpr option long_options[] = {
    {"help", no_argument, nullptr, help_option},
    {"version", no_argument, nullptr, version_option},
    {"fullscreen", no_argument, nullptr, fullscreen_option},
    {"scale", required_argument, nullptr, scale_option},
    {"screenshot-dir", required_argument, nullptr, screenshot_dir_option},
    {"record", required_argument, nullptr, record_option},
    {"replay", required_argument, nullptr, replay_option},
    {"timedemo", required_argument, nullptr, timedemo_option},
    {"clip", required_argument, nullptr, clip_option},
    // Written whole only (see whole_only_option), so that it shortens no other option's
    // abbreviation: "--s" stays --scale or --screenshot-dir.
    {"settings", no_argument, nullptr, settings_option},
    {nullptr, 0, nullptr, 0},
};

// The long option that is taken only when written out whole.
constexpr const char* whole_only_option = "settings";

// "+": stop at the first argument that is not an option (no permutation); ":" first after it:
// a missing value is reported as ':' apart from an unknown option '?'; getopt prints nothing.
constexpr const char* short_options = "+:h";

// A whole number from 1 to largest_window_scale, nothing around it; 0 when the text is not one.
int window_scale_from(const char* text) {
  if (text == nullptr || *text < '0' || *text > '9') return 0;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < 1 || value > largest_window_scale) return 0;
  return static_cast<int>(value);
}

// The option getopt_long just refused, as the user wrote it (without a value after '='): a short
// option from optopt, a long one from the argument getopt_long stepped over.
std::string refused_option_text(int argc, char** argv, int refused) {
  if (refused > 0 && refused < 256) return std::string("-") + static_cast<char>(refused);
  const int index = optind - 1;
  if (index < 1 || index >= argc || argv[index] == nullptr) return "?";
  std::string text = argv[index];
  const std::size_t equals = text.find('=');
  if (equals != std::string::npos) text.erase(equals);
  return text;
}

const char* recording_option_name(session_recording recording) {
  switch (recording) {
    case session_recording::record: return "--record";
    case session_recording::replay: return "--replay";
    case session_recording::timedemo: return "--timedemo";
    case session_recording::none: break;
  }
  return "";
}

// The long options whose names begin with what was written after "--" (`text` as
// refused_option_text gives it), when there are two or more and none is written out whole: the
// abbreviation getopt_long refused as ambiguous. Empty otherwise.
std::vector<std::string> ambiguous_candidates(const std::string& text) {
  std::vector<std::string> candidates;
  if (text.rfind("--", 0) != 0 || text.size() == 2) return candidates;
  const std::string written = text.substr(2);
  for (const option* known = long_options; known->name != nullptr; ++known) {
    const std::string name = known->name;
    if (name == written) return {};
    if (name.rfind(written, 0) == 0 && name != whole_only_option) candidates.push_back("--" + name);
  }
  if (candidates.size() < 2) candidates.clear();
  return candidates;
}

// The line for an option getopt_long returned as unknown ('?' with optopt 0 or a character):
// an ambiguous abbreviation names its candidates, anything else is unrecognised.
std::string unknown_option_error(const std::string& text) {
  const std::vector<std::string> candidates = ambiguous_candidates(text);
  if (candidates.empty()) return std::string(build_name) + ": unrecognised option '" + text + "'";
  std::string error = std::string(build_name) + ": option '" + text + "' is ambiguous: it could be ";
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (i > 0) error += i + 1 == candidates.size() ? " or " : ", ";
    error += candidates[i];
  }
  return error;
}

parsed_command_line refusal(std::string error, bool show_usage = true) {
  parsed_command_line parsed;
  parsed.action = host_action::refuse;
  parsed.error = std::move(error);
  parsed.show_usage = show_usage;
  return parsed;
}

[[noreturn]] void print_and_exit(std::FILE* stream, const std::string& text, int exit_code) {
  std::fputs(text.c_str(), stream);
  std::fflush(nullptr);
  std::exit(exit_code);
}

std::string usage_line() {
  return std::string("usage: ") + build_name +
         " [--fullscreen] [--scale N] [--screenshot-dir DIR] [--record FILE | --replay FILE | --timedemo FILE]"
         " [--clip OUT.gif] [--] [program arguments]\n";
}

// The folder screenshots are saved in, opened now so that a later change of the current
// directory does not move it; -1 with `error` set when it cannot be opened as a folder.
int open_screenshot_directory(const host_options& options, std::string& error) {
  const char* path = options.screenshot_directory_given ? options.screenshot_directory.c_str() : ".";
  const int directory = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0)
    error = std::string(build_name) + ": --screenshot-dir '" + path + "': " + std::strerror(errno) + "\n";
  return directory;
}

}  // namespace

// --help and --version are answered once the scan is over, so that a misused option anywhere
// among the options is still reported; a bad value of a known option is not (help goes first).
parsed_command_line parse_host_options(int argc, char** argv) {
  parsed_command_line parsed;
  std::string bad_value;  // the first option value refused, reported when nothing else is asked
  optind = 0;             // glibc: a fresh scan, its internal state reset too
  opterr = 0;
  for (;;) {
    const int option = getopt_long(argc, argv, short_options, long_options, nullptr);
    if (option == -1) break;
    switch (option) {
      case short_help_option:
      case help_option:
        if (parsed.action == host_action::run) parsed.action = host_action::show_help;
        break;
      case version_option:
        if (parsed.action == host_action::run) parsed.action = host_action::show_version;
        break;
      case fullscreen_option: parsed.options.start_full_screen = true; break;
      case scale_option:
        parsed.options.window_scale = window_scale_from(optarg);
        if (parsed.options.window_scale == 0 && bad_value.empty()) {
          bad_value = std::string(build_name) + ": --scale needs a whole number from 1 to " +
                      std::to_string(largest_window_scale) + ", not '" + optarg + "'";
        }
        break;
      case screenshot_dir_option:
        parsed.options.screenshot_directory_given = true;
        parsed.options.screenshot_directory = optarg;
        break;
      case record_option:
      case replay_option:
      case timedemo_option: {
        const session_recording asked = option == record_option   ? session_recording::record
                                        : option == replay_option ? session_recording::replay
                                                                  : session_recording::timedemo;
        if (parsed.options.recording != session_recording::none) {
          if (bad_value.empty()) {
            bad_value = std::string(build_name) + ": " + recording_option_name(asked) + " cannot go with " +
                        recording_option_name(parsed.options.recording);
          }
          break;
        }
        parsed.options.recording = asked;
        parsed.options.recording_path = optarg;
        break;
      }
      case clip_option: parsed.options.clip_path = optarg; break;
      case settings_option:
        if (refused_option_text(argc, argv, 0) != std::string("--") + whole_only_option) {
          return refusal(unknown_option_error(refused_option_text(argc, argv, 0)));
        }
        if (parsed.action == host_action::run) parsed.action = host_action::show_settings;
        break;
      case ':':
        return refusal(std::string(build_name) + ": option '" + refused_option_text(argc, argv, optopt) +
                       "' needs a value");
      default:
        if (optopt >= help_option) {
          return refusal(std::string(build_name) + ": option '" + refused_option_text(argc, argv, optopt) +
                         "' takes no value");
        }
        return refusal(unknown_option_error(refused_option_text(argc, argv, optopt)));
    }
  }
  if (parsed.action != host_action::run) return parsed;
  if (!bad_value.empty()) return refusal(bad_value, false);
  if (!parsed.options.clip_path.empty() && parsed.options.recording != session_recording::replay &&
      parsed.options.recording != session_recording::timedemo) {
    return refusal(std::string(build_name) + ": --clip goes with --replay or --timedemo", false);
  }
  for (int i = optind; i < argc && argv[i] != nullptr; ++i) parsed.program_arguments.emplace_back(argv[i]);
  return parsed;
}

const char* program_name() { return build_name; }

std::string version_line() { return std::string(build_name) + " " + build_version + "\n"; }

std::string usage_text() {
  return usage_line() +
         "\n"
         "Options (they come before the program's own arguments):\n"
         "  -h, --help            print this help and exit\n"
         "      --version         print the name and version and exit\n"
         "      --settings        print where the settings file is and every setting with where\n"
         "                        it came from (default, file, option), and exit\n"
         "      --fullscreen      start in full screen (the first step of Alt+Enter)\n"
         "      --scale N         open the window at N times the screen's size (1 up to what fits\n"
         "                        the desktop); without it, the scale the desktop asks for\n"
         "                        (Xft.dpi, GDK_SCALE)\n"
         "      --screenshot-dir DIR\n"
         "                        save screenshots in DIR (an existing folder) instead of\n"
         "                        the current directory\n"
         "      --record FILE     play, and write the session to FILE (a new file): the keys, the\n"
         "                        clock and the answers the program reads, with checkpoints\n"
         "      --replay FILE     play the session recorded in FILE again, at its pace, in the\n"
         "                        window; keys do not reach the program, the system keys still act;\n"
         "                        ends with exit code 4 if the program leaves the recording\n"
         "      --timedemo FILE   replay FILE as fast as possible without a window, then print its\n"
         "                        length, the time taken, the frames and a hash of all of them\n"
         "      --clip OUT.gif    with --replay or --timedemo: write the replay as an animated GIF\n"
         "                        (a new file), the same bytes on every run\n"
         "      --                end of the options: what follows goes to the program as it is\n"
         "\n"
         "The first argument that is not an option, and every argument after it, goes to the program\n"
         "in its order. Put \"--\" before program arguments that begin with \"-\".\n"
         "\n"
         "Keys: Alt+Enter cycles full screen; Print Screen, or Shift+F12 where the desktop takes\n"
         "Print Screen for itself, saves the picture shown as " +
         std::string(build_name) +
         "-YYYYMMDD-HHMMSS.png;\n"
         "Ctrl+Break ends the program.\n"
         "Pads: the D-pad and the left stick are the arrows, A Space, B Escape, Start Enter,\n"
         "Back+Start Ctrl+Break.\n"
         "\n"
         "Settings: $XDG_CONFIG_HOME/skellwarden/settings.ini (see --settings); options win over it.\n";
}

namespace {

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
                   std::string(build_name) + ": " + recording_option_name(options.recording) + " '" +
                       options.recording_path + "': " + error + "\n",
                   exit_code_bad_option);
  }
}

}  // namespace

namespace {

// The settings file's problems, as one line on standard error: the first problem, and how many
// more lines were not taken.
void report_settings_problems(const std::string& path, std::vector<settings_problem> problems) {
  if (problems.empty()) return;
  // The file's order: the whole file's problem, then the lines from the top.
  std::stable_sort(problems.begin(), problems.end(),
                   [](const settings_problem& a, const settings_problem& b) { return a.line < b.line; });
  std::string line = settings_problem_line(path, problems.front());
  if (problems.size() > 1) line += " (and " + std::to_string(problems.size() - 1) + " more lines not taken)";
  std::fprintf(stderr, "%s: %s\n", build_name, line.c_str());
}

// The settings file read and merged under the command line's options. Its problems (the file
// unreadable, a bad line, a scale larger than the desktop holds, a screenshot folder that cannot
// be opened) are reported in one line and their defaults hold.
effective_settings read_effective_settings(const host_options& options, bool check_desktop) {
  const std::string path = settings_file_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  const settings_file_text file = read_settings_file(path);
  parsed_settings parsed = parse_settings(file.text);
  if (file.problem) parsed.problems.insert(parsed.problems.begin(), settings_problem{0, file.why});
  effective_settings effective = merge_settings(parsed.values, options);
  if (check_desktop && effective.window_scale_source == setting_source::file && effective.window_scale > 1) {
    const int largest = display_host_largest_window_scale();
    if (largest > 0 && effective.window_scale > largest) {
      parsed.problems.push_back(
          {parsed.values.window_scale_line, "window_scale " + std::to_string(effective.window_scale) +
                                                " does not fit the desktop (" + std::to_string(largest) +
                                                " is the largest); the default is used"});
      effective.window_scale = 0;
      effective.window_scale_source = setting_source::built_in;
    }
  }
  if (effective.screenshot_directory_source == setting_source::file) {
    const int directory = open(effective.screenshot_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
      parsed.problems.push_back(
          {parsed.values.screenshot_directory_line, "screenshot_dir '" + effective.screenshot_directory +
                                                        "': " + std::strerror(errno) + "; the default is used"});
      effective.screenshot_directory_given = false;
      effective.screenshot_directory.clear();
      effective.screenshot_directory_source = setting_source::built_in;
    } else {
      close(directory);
    }
  }
  report_settings_problems(path, parsed.problems);
  return effective;
}

// The window's keeper of the player's choices: Alt+Enter's full-screen state and a window scale
// sized by hand go into the settings file for the next start, its other lines kept. A file that
// cannot be read or written keeps its old contents, after one line on standard error.
void keep_window_choice(const window_choice& choice) {
  const std::string path = settings_file_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (path.empty()) return;
  const settings_file_text file = read_settings_file(path);
  std::string error;
  if (file.problem) {
    error = path + " " + file.why.substr(0, file.why.find(';'));
  } else {
    settings_values changes;
    changes.full_screen_set = choice.full_screen_chosen;
    changes.full_screen = choice.full_screen;
    changes.window_scale_set = choice.window_scale > 0;
    changes.window_scale = choice.window_scale;
    if (write_settings_file(path, settings_text_with(file.text, changes), error)) return;
  }
  std::fprintf(stderr, "%s: the window's settings are not kept: %s\n", build_name, error.c_str());
}

}  // namespace

parsed_command_line take_host_options(int argc, char** argv) {
  parsed_command_line parsed = parse_host_options(argc, argv);
  if (parsed.action == host_action::show_settings) {
    const std::string path = settings_file_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    print_and_exit(stdout, settings_report(path, read_effective_settings(parsed.options, true)), exit_code_ok);
  }
  effective_settings effective;
  if (parsed.action == host_action::run) {
    const bool windowed = parsed.options.recording != session_recording::timedemo;
    effective = read_effective_settings(parsed.options, windowed);
    parsed.options = options_with_settings(parsed.options, effective);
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
      !display_host_window_fits(parsed.options.window_scale)) {
    std::fflush(nullptr);
    std::exit(exit_code_bad_option);
  }
  std::string error;
  display_host_options host;
  host.start_full_screen = parsed.options.start_full_screen;
  host.window_scale = parsed.options.window_scale;
  host.screenshot_directory = open_screenshot_directory(parsed.options, error);
  host.screenshot_name_prefix = build_name;
  host.keep_window_choice = keep_window_choice;
  host.pad_dead_zone_percent = effective.pad_dead_zone_percent;
  host.pad_mapping_file = pad_mapping_file_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (host.screenshot_directory < 0 && parsed.options.screenshot_directory_given) {
    print_and_exit(stderr, error, exit_code_bad_option);
  }
  set_display_host_options(host);
  start_session_journal(parsed.options);
  return parsed;
}

}  // namespace rt
