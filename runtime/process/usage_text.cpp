/*
 * Builds the usage line and the help text as strings, printing nothing itself. Entries for
 * settings are generated from the rows that rows_with_options gives, so a new row with an option
 * shows up in both texts. The remaining options, the keys and the pads are fixed text that has to
 * be edited by hand. usage_text starts with usage_line, and both write a setting's option through
 * written_option, so the two spellings cannot differ.
 */
#include "runtime/process/usage_text.h"

#include <string_view>
#include <vector>

#include "runtime/process/build_identity.h"
#include "runtime/process/setting_rows.h"

namespace rt {

namespace {

// The column the options' help starts in; an option too long for it has its help on the lines
// below.
constexpr std::size_t help_column = 24;

// "--scale N" or "--fullscreen".
std::string written_option(const setting_row& row) {
  // `option` must not be null here; a null `option_value` marks an option that takes no value.
  std::string written = std::string("--") + row.option;
  if (row.option_value != nullptr) written += std::string(" ") + row.option_value;
  return written;
}

// The option's entry in the help: the option, then its help lines from the help column.
std::string option_help(const setting_row& row) {
  std::string entry = "      " + written_option(row);
  // "--scale N" makes an entry of 6 + 9 = 15 characters, padded to 24. Options of up to 17
  // characters fit, which leaves at least one blank before the help; at 18 the entry is 24 long
  // and the help moves to the next line.
  if (entry.size() < help_column) {
    entry.resize(help_column, ' ');
  } else {
    entry += "\n" + std::string(help_column, ' ');
  }
  // Each line break inside the help is followed by 24 blanks to keep the column. The last line
  // break is added at the end, so a row's help should not end in one, or a line of blanks would
  // follow.
  for (const char c : std::string_view(row.option_help)) {
    entry += c;
    if (c == '\n') entry += std::string(help_column, ' ');
  }
  return entry + "\n";
}

}  // namespace

std::string usage_line() {
  std::string line = std::string("usage: ") + program_name();
  for (const setting_row* row : rows_with_options()) line += " [" + written_option(*row) + "]";
  // These options have no setting row, so they are spelled out here and again in usage_text; a
  // change to one must be made in both places.
  return line + " [--record FILE | --replay FILE | --timedemo FILE] [--clip OUT.gif] [--] [program arguments]\n";
}

// The settings' entries are joined first and placed between the fixed ones. The literals are
// aligned by hand to the column that help_column sets, so changing that constant means realigning
// them too.
std::string usage_text() {
  std::string settings_options;
  for (const setting_row* row : rows_with_options()) settings_options += option_help(*row);
  return usage_line() +
         "\n"
         "Options (they come before the program's own arguments):\n"
         "  -h, --help            print this help and exit\n"
         "      --version         print the name and version and exit\n"
         "      --settings        print where the settings file is and every setting with where\n"
         "                        it came from (default, file, option), and exit\n" +
         settings_options +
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
         program_name() +
         "-YYYYMMDD-HHMMSS.png;\n"
         "Ctrl+Break ends the program.\n"
         "Pads: the D-pad and the left stick are the arrows, A Space, B Escape, Start Enter,\n"
         "Back+Start Ctrl+Break.\n"
         "\n"
         "Settings: $XDG_CONFIG_HOME/" +
         program_name() + "/settings.ini (see --settings); options win over it.\n";
}

}  // namespace rt
