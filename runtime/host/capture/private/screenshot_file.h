// The file a screenshot goes into: its name from the time it was taken, and its creation in the
// screenshot folder without overwriting anything.
#pragma once

#include <ctime>
#include <string>

namespace rt {

// "<prefix>-YYYYMMDD-HHMMSS.png" for attempt 0, "<prefix>-YYYYMMDD-HHMMSS-<attempt>.png" after.
std::string screenshot_file_name(const std::string& prefix, const std::tm& local_time, int attempt);

// Attempts create_screenshot_file makes before it gives up: pictures of one second.
inline constexpr int screenshot_name_attempts = 100;

struct created_file {
  int descriptor = -1;  // open for writing; -1 when no file was created
  std::string name;     // the name it got, or the last name tried
  std::string error;    // why none was created
};

// Creates a new file in the open folder `directory` under the first of the names above that is
// free. It never opens a file that exists, nor follows a symbolic link: a name taken by either
// moves on to the next attempt.
created_file create_screenshot_file(int directory, const std::string& prefix, const std::tm& local_time);

}  // namespace rt
