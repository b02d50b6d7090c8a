#include "runtime/process/command_line_parts.h"

#include <unistd.h>

#include <climits>

namespace rt {

std::string join_arguments(const std::vector<std::string>& arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += arguments[i];
  }
  return joined;
}

std::string program_directory_of(const std::string& executable_path) {
  const std::size_t cut = executable_path.find_last_of("\\/:");
  if (cut == std::string::npos) return {};
  if (executable_path[cut] == ':') return executable_path.substr(0, cut + 1);
  if (cut == 0) return executable_path.substr(0, 1);  // the root itself
  return executable_path.substr(0, cut);
}

std::string executable_path() {
  char path[PATH_MAX + 1];
  const ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
  if (length <= 0) return {};
  return std::string(path, static_cast<std::size_t>(length));
}

}  // namespace rt
