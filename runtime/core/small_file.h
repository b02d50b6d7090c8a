// Reading a small file whole, safely: only a regular file, never waiting on a pipe or a device put
// in its place, and never more than a bound, however large the file is or grows while it is read.
// The recordings, the settings file and the player's pad mappings are read this way.
#pragma once

#include <cstddef>
#include <string>

namespace rt {

enum class small_file_status {
  read,         // `text` holds the whole file
  absent,       // there is no file under the name
  folder,       // a folder stands under the name
  not_regular,  // something else that is no regular file (a pipe, a device, a socket)
  too_large,    // more than the bound
  unreadable,   // it could not be opened or read: `error` holds errno
};

struct small_file {
  small_file_status status = small_file_status::absent;
  std::string text;
  int error = 0;
};

// Reads the file at `path` whole when it holds at most `largest_bytes` bytes.
small_file read_small_file(const std::string& path, std::size_t largest_bytes);

}  // namespace rt
