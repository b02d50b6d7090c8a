#include "runtime/process/host_options.h"

#include <getopt.h>

#include <string>
#include <vector>

#include "runtime/process/build_identity.h"
#include "runtime/process/settings.h"

namespace rt {

namespace {

// The short option -h, and the long options' own numbers above every character, so that getopt's
// optopt tells a refused short option (a character) from a refused long one. A setting's option
// is setting_option_first plus its row's place.
enum option_id : int {
  short_help_option = 'h',
  help_option = 1000,
  version_option,
  record_option,
  replay_option,
  timedemo_option,
  clip_option,
  settings_option,
  setting_option_first = 1100,
};

// The long option that is taken only when written out whole.
constexpr const char* whole_only_option = "settings";

// "+": stop at the first argument that is not an option (no permutation); ":" first after it:
// a missing value is reported as ':' apart from an unknown option '?'; getopt prints nothing.
constexpr const char* short_options = "+:h";

// getopt_long's table: help and version, the settings' options, the recordings' and --settings.
std::vector<option> make_long_options() {
  std::vector<option> table = {
      {"help", no_argument, nullptr, help_option},
      {"version", no_argument, nullptr, version_option},
  };
  for (const setting_row* row : rows_with_options()) {
    table.push_back({row->option, row->kind == setting_kind::truth ? no_argument : required_argument, nullptr,
                     setting_option_first + static_cast<int>(row->id)});
  }
  const option after[] = {
      {"record", required_argument, nullptr, record_option},
      {"replay", required_argument, nullptr, replay_option},
      {"timedemo", required_argument, nullptr, timedemo_option},
      {"clip", required_argument, nullptr, clip_option},
      // Written whole only (see whole_only_option), so that it shortens no other option's
      // abbreviation: "--s" stays --scale or --screenshot-dir.
      {"settings", no_argument, nullptr, settings_option},
      {nullptr, 0, nullptr, 0},
  };
  table.insert(table.end(), std::begin(after), std::end(after));
  return table;
}

// Made once, on the first parse (start-up, before any thread).
const option* long_options() {
  static const std::vector<option> table = make_long_options();
  return table.data();
}

// The option's value into the setting it gives; false with `error` (one line) when the value is
// no value of the setting. A switch sets its truth.
bool take_setting_option(const setting_row& row, const char* text, setting_value& value, std::string& error) {
  value = {};
  switch (row.kind) {
    case setting_kind::truth: value.number = 1; break;
    case setting_kind::folder: value.text = text; break;
    case setting_kind::whole_number:
      value.number = whole_number_from(text, row.lowest, row.highest);
      if (value.number < 0) {
        error = std::string(program_name()) + ": --" + row.option + " needs a whole number from " +
                std::to_string(row.lowest) + " to " + std::to_string(row.highest) + ", not '" + text + "'";
        value.number = 0;
        return false;
      }
      break;
  }
  value.set = true;
  return true;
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

// The long options whose names begin with what was written after "--" (`text` as
// refused_option_text gives it), when there are two or more and none is written out whole: the
// abbreviation getopt_long refused as ambiguous. Empty otherwise.
std::vector<std::string> ambiguous_candidates(const std::string& text) {
  std::vector<std::string> candidates;
  if (text.rfind("--", 0) != 0 || text.size() == 2) return candidates;
  const std::string written = text.substr(2);
  for (const option* known = long_options(); known->name != nullptr; ++known) {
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
  if (candidates.empty()) return std::string(program_name()) + ": unrecognised option '" + text + "'";
  std::string error = std::string(program_name()) + ": option '" + text + "' is ambiguous: it could be ";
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

}  // namespace

// --help and --version are answered once the scan is over, so that a misused option anywhere
// among the options is still reported; a bad value of a known option is not (help goes first).
parsed_command_line parse_host_options(int argc, char** argv) {
  parsed_command_line parsed;
  std::string bad_value;  // the first option value refused, reported when nothing else is asked
  optind = 0;             // glibc: a fresh scan, its internal state reset too
  opterr = 0;
  for (;;) {
    const int option = getopt_long(argc, argv, short_options, long_options(), nullptr);
    if (option == -1) break;
    switch (option) {
      case short_help_option:
      case help_option:
        if (parsed.action == host_action::run) parsed.action = host_action::show_help;
        break;
      case version_option:
        if (parsed.action == host_action::run) parsed.action = host_action::show_version;
        break;
      case record_option:
      case replay_option:
      case timedemo_option: {
        const session_recording asked = option == record_option   ? session_recording::record
                                        : option == replay_option ? session_recording::replay
                                                                  : session_recording::timedemo;
        if (parsed.options.recording != session_recording::none) {
          if (bad_value.empty()) {
            bad_value = std::string(program_name()) + ": " + recording_option_name(asked) + " cannot go with " +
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
        return refusal(std::string(program_name()) + ": option '" + refused_option_text(argc, argv, optopt) +
                       "' needs a value");
      default:
        if (option >= setting_option_first) {
          const setting_row& row = setting_rows()[static_cast<std::size_t>(option - setting_option_first)];
          std::string error;
          if (!take_setting_option(row, optarg, parsed.options.settings[row.id], error) && bad_value.empty()) {
            bad_value = error;
          }
          break;
        }
        if (optopt >= help_option) {
          return refusal(std::string(program_name()) + ": option '" + refused_option_text(argc, argv, optopt) +
                         "' takes no value");
        }
        return refusal(unknown_option_error(refused_option_text(argc, argv, optopt)));
    }
  }
  if (parsed.action != host_action::run) return parsed;
  if (!bad_value.empty()) return refusal(bad_value, false);
  if (!parsed.options.clip_path.empty() && parsed.options.recording != session_recording::replay &&
      parsed.options.recording != session_recording::timedemo) {
    return refusal(std::string(program_name()) + ": --clip goes with --replay or --timedemo", false);
  }
  for (int i = optind; i < argc && argv[i] != nullptr; ++i) parsed.program_arguments.emplace_back(argv[i]);
  return parsed;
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

}  // namespace rt
