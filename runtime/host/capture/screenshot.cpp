#include "runtime/host/capture/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include "runtime/host/capture/png_file.h"
#include "runtime/host/capture/private/screenshot_file.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/host/frame/picture.h"
#include "runtime/host/port/platform.h"

namespace rt {

namespace {

// Set once by start-up before the window opens; read by the window thread and the save threads.
int screenshot_directory = -1;
std::string screenshot_prefix = "screenshot";
std::string screenshot_folder_path = "?";  // the folder's whole path, for the lines a save prints

// The whole path of the open folder `directory`, as the system names it; "?" when it cannot.
std::string folder_path(int directory) {
  if (directory < 0) return "?";
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(directory);
  const ssize_t length = readlink(link.c_str(), path, sizeof path - 1);
  if (length <= 0) return "?";
  return std::string(path, static_cast<std::size_t>(length));
}

// Saves still being written; presses beyond the limit are refused rather than piling up threads.
// Writers: save_screenshot (window thread) adds one, each save thread takes its own off at its
// end. Reader: save_screenshot.
std::atomic<int> saves_in_flight{0};
constexpr int most_saves_in_flight = 4;

// A copy of the frame the window shows; empty when none is shown yet. Window thread, where the
// shown slot's pixels hold still (shown_frame_slot): no lock and no wait for the composer.
picture copy_displayed_frame() {
  picture shown;
  const frame_slot* newest = shown_frame_slot();
  if (newest == nullptr || newest->pixels == nullptr || newest->width <= 0 || newest->height <= 0) return shown;
  shown.width = newest->width;
  shown.height = newest->height;
  shown.pixels.assign(newest->pixels, newest->pixels + static_cast<std::size_t>(shown.width) * shown.height);
  return shown;
}

std::tm local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// One line for the player about a screenshot, on standard output when it was saved and on
// standard error when not, and the same told to the platform as values (port/platform.h).
void tell_screenshot_outcome(saved_file_outcome outcome, const std::string& path, const std::string& line) {
  std::FILE* stream = outcome == saved_file_outcome::saved ? stdout : stderr;
  std::fprintf(stream, "%s\n", line.c_str());
  std::fflush(stream);
  saved_file_report report;
  report.kind = saved_file_kind::screenshot_png;
  report.outcome = outcome;
  report.path = path;
  report.line = line;
  platform().report_saved_file(report);
}

void tell_screenshot_not_saved(const std::string& line) {
  tell_screenshot_outcome(saved_file_outcome::not_saved, "", line);
}

// A save thread: the file, then the PNG in it. One line either way: the whole path of the saved
// picture, or the folder and the system's reason. A file this thread created but could not fill
// is removed again (only its name: unlinkat never follows a link).
void write_screenshot(picture shown, std::tm taken) {
  const created_file file = create_screenshot_file(screenshot_directory, screenshot_prefix, taken);
  std::string error = file.error;
  if (file.descriptor >= 0 && !write_png(file.descriptor, shown.pixels.data(), shown.width, shown.height, error)) {
    unlinkat(screenshot_directory, file.name.c_str(), 0);
  }
  if (error.empty()) {
    const bool root = !screenshot_folder_path.empty() && screenshot_folder_path.back() == '/';
    const std::string saved = screenshot_folder_path + (root ? "" : "/") + file.name;
    tell_screenshot_outcome(saved_file_outcome::saved, saved, "Screenshot saved: " + saved);
  } else {
    tell_screenshot_not_saved("Screenshot not saved in " + screenshot_folder_path + ": " + error);
  }
  saves_in_flight.fetch_sub(1);
}

}  // namespace

void set_screenshot_folder(int directory, const std::string& name_prefix) {
  screenshot_directory = directory;
  screenshot_prefix = name_prefix;
  screenshot_folder_path = folder_path(directory);
}

void save_screenshot() {
  if (saves_in_flight.load() >= most_saves_in_flight) {
    tell_screenshot_not_saved("Screenshot not saved: " + std::to_string(most_saves_in_flight) +
                              " are still being written");
    return;
  }
  picture shown = copy_displayed_frame();
  if (shown.pixels.empty()) {
    tell_screenshot_not_saved("Screenshot not saved: no frame is shown yet");
    return;
  }
  saves_in_flight.fetch_add(1);
  std::thread(write_screenshot, std::move(shown), local_time_now()).detach();
}

}  // namespace rt
