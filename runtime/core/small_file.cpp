#include "runtime/core/small_file.h"

#include <algorithm>
#include <cerrno>

#include "runtime/os/files.h"

namespace rt {

namespace {

// Reads `file` to its end, but never more than largest_bytes + 1 bytes: one more than the bound
// shows a file that grew past it since it was looked at. False with `error` on a failed read.
bool read_to_end(os::file_handle file, std::size_t expected_bytes, std::size_t largest_bytes, std::string& text,
                 int& error) {
  text.reserve(expected_bytes + 1);
  char chunk[16384];
  while (text.size() <= largest_bytes) {
    const std::size_t wanted = std::min(sizeof chunk, largest_bytes + 1 - text.size());
    const std::int64_t step = os::read_some(file, chunk, wanted, error);
    if (step < 0) return false;
    if (step == 0) break;
    text.append(chunk, static_cast<std::size_t>(step));
  }
  return true;
}

}  // namespace

small_file read_small_file(const std::string& path, std::size_t largest_bytes) {
  small_file found;
  // Never waiting: a pipe or device put in the file's place gives no text instead of a wait.
  const os::file_for_reading file = os::open_for_reading(path);
  if (file.file == os::no_file) {
    found.status = file.error == ENOENT ? small_file_status::absent : small_file_status::unreadable;
    found.error = file.error;
    return found;
  }
  int read_error = 0;
  if (file.kind != os::file_kind::regular) {
    found.status = file.kind == os::file_kind::folder ? small_file_status::folder : small_file_status::not_regular;
  } else if (file.size_bytes > largest_bytes) {
    found.status = small_file_status::too_large;
  } else if (!read_to_end(file.file, static_cast<std::size_t>(file.size_bytes), largest_bytes, found.text,
                          read_error)) {
    found.status = small_file_status::unreadable;
    found.error = read_error;
    found.text.clear();
  } else if (found.text.size() > largest_bytes) {
    found.status = small_file_status::too_large;
    found.text.clear();
  } else {
    found.status = small_file_status::read;
  }
  int close_error = 0;
  os::close_file(file.file, close_error);
  return found;
}

}  // namespace rt
