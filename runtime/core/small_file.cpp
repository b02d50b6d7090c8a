#include "runtime/core/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace rt {

namespace {

// Reads `file` to its end, but never more than largest_bytes + 1 bytes: one more than the bound
// shows a file that grew past it since it was looked at. False with errno on a failed read.
bool read_to_end(int file, std::size_t expected_bytes, std::size_t largest_bytes, std::string& text) {
  text.reserve(expected_bytes + 1);
  char chunk[16384];
  while (text.size() <= largest_bytes) {
    const std::size_t wanted = std::min(sizeof chunk, largest_bytes + 1 - text.size());
    const ssize_t step = ::read(file, chunk, wanted);
    if (step < 0 && errno == EINTR) continue;
    if (step < 0) return false;
    if (step == 0) break;
    text.append(chunk, static_cast<std::size_t>(step));
  }
  return true;
}

}  // namespace

small_file read_small_file(const std::string& path, std::size_t largest_bytes) {
  small_file found;
  // Non-blocking: a pipe or device put in the file's place gives no text instead of a wait.
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file < 0) {
    found.status = errno == ENOENT ? small_file_status::absent : small_file_status::unreadable;
    found.error = errno;
    return found;
  }
  struct stat facts {};
  if (fstat(file, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    found.status = S_ISDIR(facts.st_mode) ? small_file_status::folder : small_file_status::not_regular;
  } else if (static_cast<std::size_t>(facts.st_size) > largest_bytes) {
    found.status = small_file_status::too_large;
  } else if (!read_to_end(file, static_cast<std::size_t>(facts.st_size), largest_bytes, found.text)) {
    found.status = small_file_status::unreadable;
    found.error = errno;
    found.text.clear();
  } else if (found.text.size() > largest_bytes) {
    found.status = small_file_status::too_large;
    found.text.clear();
  } else {
    found.status = small_file_status::read;
  }
  ::close(file);
  return found;
}

}  // namespace rt
