// Files on POSIX systems (Linux, and the browser build's C library): names are bytes, UTF-8 as the
// player's system writes them, and the calls report errno themselves.
#include "runtime/os/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rt::os {

namespace {

int descriptor(file_handle file) { return static_cast<int>(file); }

// The folder part of `path` ("." for a bare name), whose entry a rename changes.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

opened_file create_new_file(const std::string& path) {
  // O_EXCL with O_CREAT refuses any existing name, a symbolic link (even a dangling one) included.
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (file < 0) return {no_file, errno};
  return {file, 0};
}

file_for_reading open_for_reading(const std::string& path) {
  file_for_reading opened;
  // Non-blocking: a pipe or device put in the file's place gives no text instead of a wait.
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file < 0) {
    opened.error = errno;
    return opened;
  }
  opened.file = file;
  struct stat facts {};
  if (fstat(file, &facts) != 0) return opened;
  if (S_ISREG(facts.st_mode)) {
    opened.kind = file_kind::regular;
    opened.size_bytes = static_cast<std::uint64_t>(facts.st_size);
  } else if (S_ISDIR(facts.st_mode)) {
    opened.kind = file_kind::folder;
  }
  return opened;
}

std::int64_t read_some(file_handle file, void* into, std::size_t bytes, int& error) {
  for (;;) {
    const ssize_t step = ::read(descriptor(file), into, bytes);
    if (step >= 0) return step;
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
}

bool write_all(file_handle file, const void* from, std::size_t bytes, int& error) {
  const char* next = static_cast<const char*>(from);
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t step = ::write(descriptor(file), next + done, bytes - done);
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) {
      error = step < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<std::size_t>(step);
  }
  return true;
}

bool write_at(file_handle file, std::uint64_t offset, const void* from, std::size_t bytes, int& error) {
  const char* next = static_cast<const char*>(from);
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t step = ::pwrite(descriptor(file), next + done, bytes - done, static_cast<off_t>(offset + done));
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) {
      error = step < 0 ? errno : EIO;
      return false;
    }
    done += static_cast<std::size_t>(step);
  }
  return true;
}

bool flush_to_disk(file_handle file, int& error) {
  if (fsync(descriptor(file)) == 0) return true;
  error = errno;
  return false;
}

bool close_file(file_handle file, int& error) {
  if (::close(descriptor(file)) == 0) return true;
  error = errno;
  return false;
}

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool replace_file(const std::string& from, const std::string& to, int& error) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    error = errno;
    return false;
  }
  // The rename itself reaches the disk with the folder's entry.
  const int folder = ::open(folder_of(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    ::close(folder);
  }
  return true;
}

void copy_permissions(const std::string& model, file_handle file) {
  struct stat facts {};
  if (lstat(model.c_str(), &facts) == 0 && S_ISREG(facts.st_mode)) fchmod(descriptor(file), facts.st_mode & 0777);
}

bool make_folder(const std::string& path, int& error) {
  if (::mkdir(path.c_str(), 0755) == 0) return true;
  const int failure = errno;
  if (failure == EEXIST && is_folder(path)) return true;
  error = failure;
  return false;
}

bool is_folder(const std::string& path) {
  struct stat facts {};
  return ::stat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

bool change_directory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

std::string error_text(int error) { return std::strerror(error); }

}  // namespace rt::os
