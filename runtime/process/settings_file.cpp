/*
 * Moves the settings text between memory and one path, and turns each failure into words the
 * caller can show. Reading goes through read_small_file and maps its status to a result. Writing
 * runs make_folders, fills a temporary file with write_whole and puts it in place by rename. Until
 * that rename the file at the path is untouched, so the steps before it can fail freely.
 */
#include "runtime/process/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/core/small_file.h"

namespace rt {

namespace {

std::string system_reason(int error) { return std::strerror(error); }

// Makes every missing folder of `folder` (an absolute path), each for the player only.
bool make_folders(const std::string& folder, std::string& error) {
  // Starts at 1 to skip the leading slash. "/home/a/b" gives "/home", "/home/a" and then, when no
  // slash is left, the whole path, so parents come before children.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    // EEXIST also comes back when a plain file has that name; the failure then shows at the next
    // step that needs a folder there.
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = part + ": " + system_reason(errno);
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

// A write may take only part of the bytes, so the loop goes on from where the last one stopped. On
// false, errno holds the reason, which the caller reports; a write of zero bytes sets none, hence
// EIO.
bool write_whole(int file, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t step = write(file, text.data() + written, text.size() - written);
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) {
      if (step == 0) errno = EIO;
      return false;
    }
    written += static_cast<std::size_t>(step);
  }
  return true;
}

}  // namespace

settings_file_text read_settings_file(const std::string& path) {
  settings_file_text read;
  if (path.empty()) return read;
  small_file file = read_small_file(path, static_cast<std::size_t>(largest_settings_file_bytes));
  switch (file.status) {
    case small_file_status::read:
      read.present = true;
      read.text = std::move(file.text);
      return read;
    case small_file_status::absent: return read;
    case small_file_status::folder: read.why = "is a folder, not a file; the defaults are used"; break;
    case small_file_status::not_regular: read.why = "is no regular file; the defaults are used"; break;
    case small_file_status::too_large:
      read.why = "is larger than " + std::to_string(largest_settings_file_bytes) + " bytes; the defaults are used";
      break;
    case small_file_status::unreadable: read.why = system_reason(file.error) + "; the defaults are used"; break;
  }
  // Only the cases that set `why` get here; an empty path and an absent file return earlier with
  // every field at its default.
  read.problem = true;
  return read;
}

bool write_settings_file(const std::string& path, const std::string& text, std::string& error) {
  const std::size_t slash = path.rfind('/');
  // A trailing slash leaves no file name, so "/" and "/a/" are refused, while "/a" passes with "/"
  // as its folder.
  if (path.empty() || path[0] != '/' || slash == std::string::npos || slash + 1 == path.size()) {
    error = "'" + path + "' is no absolute file path";
    return false;
  }
  const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  if (!make_folders(folder, error)) return false;
  // mkostemp creates with O_EXCL: never through a link or over a file already there.
  std::string temporary = path + ".XXXXXX";
  const int file = mkostemp(temporary.data(), O_CLOEXEC);
  if (file < 0) {
    error = folder + ": " + system_reason(errno);
    return false;
  }
  // The new file keeps the old one's permissions (a player may have opened it to others).
  struct stat old_facts {};
  // mkostemp gives mode 0600, which stays when there is no old regular file. lstat does not follow
  // a link, so a link's target lends no permissions.
  if (lstat(path.c_str(), &old_facts) == 0 && S_ISREG(old_facts.st_mode)) fchmod(file, old_facts.st_mode & 0777);
  const bool written = write_whole(file, text) && fsync(file) == 0;
  // Kept now because close may overwrite errno. close stands first in the condition below so that
  // it runs even after a failed write.
  const int write_error = errno;
  if (close(file) != 0 || !written) {
    error = temporary + ": " + system_reason(written ? errno : write_error);
    unlink(temporary.c_str());
    return false;
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    error = path + ": " + system_reason(errno);
    unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder's entry.
  const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place here, so a folder that cannot be opened or flushed does not
  // turn the result into a failure.
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  return true;
}

}  // namespace rt
