/*
 * Joins arguments into one command line and cuts a path down to its directory by string work
 * alone; the executable's own path comes from the os layer.
 */
#include "runtime/process/command_line_parts.h"

#include "runtime/os/command_line.h"

namespace rt {

std::string join_arguments(const std::vector<std::string>& arguments) {
  std::string joined;
  // Nothing is quoted: {"a b", "c"} and {"a", "b c"} both give "a b c".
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

std::string executable_path() { return os::executable_path(); }

}  // namespace rt
