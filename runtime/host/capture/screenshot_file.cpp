#include "runtime/host/capture/private/screenshot_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rt {

std::string screenshot_file_name(const std::string& prefix, const std::tm& local_time, int attempt) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local_time);
  std::string name = prefix + "-" + stamp;
  if (attempt > 0) {
    name += '-';
    name += std::to_string(attempt);
  }
  name += ".png";
  return name;
}

created_file create_screenshot_file(int directory, const std::string& prefix, const std::tm& local_time) {
  created_file file;
  if (directory < 0) {
    file.error = "no screenshot folder";
    return file;
  }
  for (int attempt = 0; attempt < screenshot_name_attempts; ++attempt) {
    file.name = screenshot_file_name(prefix, local_time, attempt);
    // O_EXCL with O_CREAT fails on any existing name, a symbolic link (even a dangling one)
    // included, so nothing already there is opened or written through.
    file.descriptor = openat(directory, file.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file.descriptor >= 0) return file;
    if (errno != EEXIST) {
      file.error = std::strerror(errno);
      return file;
    }
  }
  file.error = "every name of this second is taken";
  return file;
}

}  // namespace rt
