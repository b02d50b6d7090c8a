// Start-up's hand-over to the display host and the session's journal: the command line's options
// and the settings file's values become the host's options, and the recording asked for starts.
#pragma once

#include "runtime/process/host_options.h"

namespace rt {

// Takes the host options off the command line, with the settings file's values where the command
// line gives none (session_settings.h); a problem of the file is one line on standard error and
// its default holds. --help, --version and --settings print and end the process with exit code 0
// unless an option beside them is misused; an unknown, ambiguous or misused option prints one
// line and the usage line on standard error and ends with exit_code_bad_option; a bad scale, a
// screenshot folder that cannot be opened, a window scale too large for the desktop, a recording
// that cannot be created or read, or a clip that cannot be created end so after one line.
// Otherwise the display host gets its options, the session's journal is started, and the options
// and the program's arguments are returned. Runs before any thread starts and before start-up
// changes the current directory.
parsed_command_line take_host_options(int argc, char** argv);

}  // namespace rt
