/*
 * Reads the arguments and the executable's path through the wide calls and turns both into UTF-8.
 */
#include "runtime/os/command_line.h"

#include <windows.h>
// shellapi.h after windows.h: CommandLineToArgvW.
#include <shellapi.h>

#include "runtime/os/windows/private/wide_text.h"

namespace rt::os {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(utf8_text(wide[i]));
  // One block holds the pointers and their strings, so it is freed once, after the copies.
  LocalFree(wide);
  return arguments;
}

std::string executable_path() {
  // Grown until the whole path fits: a long path can pass MAX_PATH.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A path cut short returns the buffer's full size, so only a smaller length means a whole
    // path.
    if (length < path.size()) {
      path.resize(length);
      return utf8_text(path.c_str());
    }
    // Doubling from 260 makes 33280 characters the last size tried.
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

}  // namespace rt::os
