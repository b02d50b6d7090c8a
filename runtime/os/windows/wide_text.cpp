/*
 * Converts text between UTF-8 and UTF-16 and maps Windows error codes to errno values. Both
 * conversions call the system twice, first without a buffer to learn the length, then to fill a
 * string of exactly that size. The three functions share no state.
 */
#include "runtime/os/windows/private/wide_text.h"

#include <windows.h>

#include <cerrno>
#include <cwchar>

namespace rt::os {

std::wstring wide_text(const std::string& text) {
  if (text.empty()) return {};
  // Passing the size rather than -1 keeps embedded NULs and counts no terminator into the result.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string utf8_text(const wchar_t* text) {
  if (text == nullptr || text[0] == L'\0') return {};
  const int wide_length = static_cast<int>(std::wcslen(text));
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, wide_length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, wide_length, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

int errno_of(unsigned long system_error) {
  // Several codes fold into one errno value, so the result cannot be mapped back: a sharing
  // violation and a denied access both give EACCES.
  switch (system_error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIRECTORY: return ENOTDIR;
    default: return EIO;
  }
}

}  // namespace rt::os
