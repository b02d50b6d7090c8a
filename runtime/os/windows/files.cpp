// Files on Windows: every name goes through the wide calls, so that a UTF-8 name reaches the file
// system as the player wrote it whatever the process's code page is.
#include "runtime/os/files.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include "runtime/os/windows/private/wide_text.h"

namespace rt::os {

namespace {

HANDLE handle_of(file_handle file) { return reinterpret_cast<HANDLE>(file); }

int last_error() { return errno_of(GetLastError()); }

bool write_at_position(HANDLE file, std::uint64_t offset, const void* from, std::size_t bytes, int& error);

}  // namespace

opened_file create_new_file(const std::string& path) {
  // CREATE_NEW fails on any existing name, a symbolic link or junction (even a dangling one)
  // included, and never follows one. Write-through: what the file holds reaches the disk as it is
  // written.
  const HANDLE file = CreateFileW(wide_text(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {no_file, last_error()};
  return {reinterpret_cast<file_handle>(file), 0};
}

file_for_reading open_for_reading(const std::string& path) {
  file_for_reading opened;
  // Backup semantics let a folder open too, so that it is told apart from a file that is absent.
  const HANDLE file =
      CreateFileW(wide_text(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    opened.error = last_error();
    return opened;
  }
  opened.file = reinterpret_cast<file_handle>(file);
  // A pipe or a device is no disk file: it is not read, so nothing waits on it.
  if (GetFileType(file) != FILE_TYPE_DISK) return opened;
  BY_HANDLE_FILE_INFORMATION facts{};
  if (!GetFileInformationByHandle(file, &facts)) return opened;
  if (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    opened.kind = file_kind::folder;
  } else {
    opened.kind = file_kind::regular;
    opened.size_bytes = (static_cast<std::uint64_t>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow;
  }
  return opened;
}

std::int64_t read_some(file_handle file, void* into, std::size_t bytes, int& error) {
  DWORD got = 0;
  const DWORD wanted = bytes > 0x40000000u ? DWORD{0x40000000u} : static_cast<DWORD>(bytes);
  if (ReadFile(handle_of(file), into, wanted, &got, nullptr)) return got;
  if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) return 0;
  error = last_error();
  return -1;
}

bool write_all(file_handle file, const void* from, std::size_t bytes, int& error) {
  const char* next = static_cast<const char*>(from);
  std::size_t done = 0;
  while (done < bytes) {
    const std::size_t left = bytes - done;
    const DWORD wanted = left > 0x40000000u ? DWORD{0x40000000u} : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(handle_of(file), next + done, wanted, &written, nullptr) || written == 0) {
      error = written == 0 && GetLastError() == ERROR_SUCCESS ? EIO : last_error();
      return false;
    }
    done += written;
  }
  return true;
}

bool write_at(file_handle file, std::uint64_t offset, const void* from, std::size_t bytes, int& error) {
  // A write at an offset moves the file's own position on Windows (pwrite leaves it): the position
  // is put back, so that the next plain write goes on where the last one ended.
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(handle_of(file), LARGE_INTEGER{}, &position, FILE_CURRENT)) {
    error = last_error();
    return false;
  }
  const bool written = write_at_position(handle_of(file), offset, from, bytes, error);
  if (!SetFilePointerEx(handle_of(file), position, nullptr, FILE_BEGIN) && written) {
    error = last_error();
    return false;
  }
  return written;
}

namespace {

bool write_at_position(HANDLE file, std::uint64_t offset, const void* from, std::size_t bytes, int& error) {
  const char* next = static_cast<const char*>(from);
  std::size_t done = 0;
  while (done < bytes) {
    const std::size_t left = bytes - done;
    const DWORD wanted = left > 0x40000000u ? DWORD{0x40000000u} : static_cast<DWORD>(left);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + done);
    at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
    DWORD written = 0;
    if (!WriteFile(file, next + done, wanted, &written, &at) || written == 0) {
      error = written == 0 && GetLastError() == ERROR_SUCCESS ? EIO : last_error();
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

bool flush_to_disk(file_handle file, int& error) {
  if (FlushFileBuffers(handle_of(file))) return true;
  error = last_error();
  return false;
}

bool close_file(file_handle file, int& error) {
  if (CloseHandle(handle_of(file))) return true;
  error = last_error();
  return false;
}

bool remove_file(const std::string& path) { return DeleteFileW(wide_text(path).c_str()) != 0; }

bool replace_file(const std::string& from, const std::string& to, int& error) {
  // Write-through: the call returns once the rename is on the disk.
  if (MoveFileExW(wide_text(from).c_str(), wide_text(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  error = last_error();
  return false;
}

// Windows files carry their permissions in the folder's inherited access lists: the new file
// beside the old one gets the same.
void copy_permissions(const std::string&, file_handle) {}

bool make_folder(const std::string& path, int& error) {
  if (CreateDirectoryW(wide_text(path).c_str(), nullptr)) return true;
  const int failure = last_error();
  if (failure == EEXIST && is_folder(path)) return true;
  error = failure;
  return false;
}

bool is_folder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide_text(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool change_directory(const std::string& path) { return SetCurrentDirectoryW(wide_text(path).c_str()) != 0; }

std::string error_text(int error) { return std::strerror(error); }

}  // namespace rt::os
