/*
 * Builds the settings folder's name from the environment alone, without looking at the disk or
 * creating anything.
 */
#include "runtime/os/settings_folder.h"

#include <cstdlib>

namespace rt::os {

std::string settings_folder() {
  const char* xdg_config_home = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::string folder;
  if (xdg_config_home != nullptr && xdg_config_home[0] == '/') {
    folder = xdg_config_home;
  } else if (home != nullptr && home[0] != '\0') {
    folder = std::string(home) + "/.config";
  } else {
    return "";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The root becomes empty so that the result is /skellwarden, not //skellwarden.
  if (folder == "/") folder.clear();
  return folder + "/skellwarden";
}

char folder_separator() { return '/'; }

}  // namespace rt::os
