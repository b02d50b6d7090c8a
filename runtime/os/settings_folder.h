// The folder of the player's own files (the settings file, the pads' mappings).
#pragma once

#include <string>

namespace rt::os {

// The settings folder without a trailing separator: `$XDG_CONFIG_HOME/skellwarden` where that is an
// absolute path, else `$HOME/.config/skellwarden`, on POSIX systems; `%APPDATA%\skellwarden` on
// Windows. Empty when the environment names none.
std::string settings_folder();

// The separator of folders in file names: '/', or '\\' on Windows (which takes '/' as well).
char folder_separator();

}  // namespace rt::os
