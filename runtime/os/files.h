// Files by name, the same on every system: names are UTF-8 on every call (the wide calls on
// Windows), and errors are the C library's errno values (EEXIST, ENOENT, EACCES, ENOSPC, ...)
// whatever the system said, so that callers name them one way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rt::os {

// An open file: a descriptor on POSIX systems, a handle's value on Windows.
using file_handle = std::intptr_t;
inline constexpr file_handle no_file = -1;

struct opened_file {
  file_handle file = no_file;
  int error = 0;  // errno value when `file` is no_file
};

// Creates `path` for writing as a new file: an existing name fails with EEXIST, a link in its
// place (even a dangling one) included, so nothing is ever written through a link or over a file.
opened_file create_new_file(const std::string& path);

enum class file_kind { regular, folder, other };

struct file_for_reading {
  file_handle file = no_file;
  int error = 0;                      // errno value when `file` is no_file (ENOENT: no such name)
  file_kind kind = file_kind::other;  // what stands under the name, when it opened
  std::uint64_t size_bytes = 0;       // a regular file's size when it opened
};

// Opens `path` for reading without ever waiting: a pipe or a device in its place opens as `other`
// and is not read.
file_for_reading open_for_reading(const std::string& path);

// Reads up to `bytes` bytes: the count read, 0 at the end, -1 with `error` set on a failure.
std::int64_t read_some(file_handle file, void* into, std::size_t bytes, int& error);

// Writes all `bytes`; false with `error` set on a failure. Safe in a signal handler.
bool write_all(file_handle file, const void* from, std::size_t bytes, int& error);

// Writes all `bytes` at `offset` from the file's start; false with `error` set on a failure.
bool write_at(file_handle file, std::uint64_t offset, const void* from, std::size_t bytes, int& error);

// Makes what was written reach the disk; false with `error` set on a failure.
bool flush_to_disk(file_handle file, int& error);

// Closes `file`; false with `error` set when the system reports a failure of the last writes.
bool close_file(file_handle file, int& error);

// Removes the file named `path` (never a folder); false when it could not.
bool remove_file(const std::string& path);

// Renames `from` over `to` in one step (another process sees the old file or the new one, never
// none) and makes the change reach the disk; false with `error` set on a failure.
bool replace_file(const std::string& from, const std::string& to, int& error);

// Gives the new file `file` the permissions of the regular file at `model`, where the system has
// such permissions and `model` exists (a player may have opened a settings file to others).
void copy_permissions(const std::string& model, file_handle file);

// Creates the folder `path` (its parent must exist); an existing folder is no failure.
bool make_folder(const std::string& path, int& error);

// Whether `path` names an existing folder.
bool is_folder(const std::string& path);

// Makes the folder `path` the process's current directory; false when it could not (the current
// directory then stays as it was).
bool change_directory(const std::string& path);

// The system's reason for an errno value, as one short line.
std::string error_text(int error);

}  // namespace rt::os
