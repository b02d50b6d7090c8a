// The settings of this session: the settings file read and merged under the command line's
// options at start-up, with the checks only the machine can make (the desktop's size, the
// screenshot folder), and the window's choices written back to it when the session ends.
#pragma once

#include <string>

#include "runtime/host/window/display_host.h"
#include "runtime/process/host_options.h"
#include "runtime/process/settings.h"

namespace rt {

// Where the player's files are, from $XDG_CONFIG_HOME and $HOME; empty where neither gives a
// place.
struct config_paths {
  std::string settings_file;
  std::string pad_mapping_file;
};

// Reads the environment once, at start-up before any thread; the same paths after.
const config_paths& session_config_paths();

// The settings file read and merged under `options`. Its problems (the file unreadable, a bad
// line, a scale larger than the desktop holds where `check_desktop`, a screenshot folder that
// cannot be opened) are reported in one line on standard error and their defaults hold.
effective_settings read_session_settings(const host_options& options, bool check_desktop);

// The window's keeper of the player's choices: Alt+Enter's full-screen state and a window scale
// sized by hand go into the settings file for the next start, its other lines kept. A file that
// cannot be read or written keeps its old contents, after one line on standard error.
void keep_window_choice(const window_choice& choice);

}  // namespace rt
