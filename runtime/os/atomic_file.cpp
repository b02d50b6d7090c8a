#include "runtime/os/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>

#include "runtime/os/files.h"

namespace rt::os {

namespace {

// Successive names of a process's new files, so that two writers in one process never meet.
// Written and read by every thread that writes a file.
std::atomic<std::uint32_t> new_file_count{0};

// A new file beside `path` under a name no other writer uses: `path.new-<clock><count>`, tried
// again under the next name while the name exists.
opened_file create_beside(const std::string& path, std::string& name) {
  const auto clock = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  opened_file created;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = path + ".new-" + std::to_string(clock % 1000000007u) + "-" + std::to_string(new_file_count.fetch_add(1));
    created = create_new_file(name);
    if (created.file != no_file || created.error != EEXIST) break;
  }
  return created;
}

}  // namespace

bool write_file_atomically(const std::string& path, const std::string& text, std::string& error) {
  std::string temporary;
  const opened_file created = create_beside(path, temporary);
  if (created.file == no_file) {
    error = temporary + ": " + error_text(created.error);
    return false;
  }
  copy_permissions(path, created.file);
  int write_error = 0;
  const bool written =
      write_all(created.file, text.data(), text.size(), write_error) && flush_to_disk(created.file, write_error);
  int close_error = 0;
  const bool closed = close_file(created.file, close_error);
  if (!written || !closed) {
    error = temporary + ": " + error_text(written ? close_error : write_error);
    remove_file(temporary);
    return false;
  }
  int rename_error = 0;
  if (!replace_file(temporary, path, rename_error)) {
    error = path + ": " + error_text(rename_error);
    remove_file(temporary);
    return false;
  }
  return true;
}

}  // namespace rt::os
