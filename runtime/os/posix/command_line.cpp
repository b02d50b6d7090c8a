/*
 * Copies `argv` unchanged and finds the executable through the /proc/self/exe link.
 */
#include "runtime/os/command_line.h"

#include <unistd.h>

#include <climits>

namespace rt::os {

std::vector<std::string> utf8_arguments(int argc, char** argv) { return {argv, argv + argc}; }

std::string executable_path() {
  char path[PATH_MAX + 1];
  const ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
  if (length <= 0) return {};
  // readlink writes no terminating null, so the length bounds the text.
  return std::string(path, static_cast<std::size_t>(length));
}

}  // namespace rt::os
