// Print Screen and Shift+F12: the frame being shown, at the screen's own size, saved as a PNG file in the
// screenshot folder.
#pragma once

#include <string>

namespace rt {

// Start-up: the open folder descriptor screenshots are saved in (-1: none; a save then fails
// with a line) and the first part of their names. Taken over; set before the window opens.
void set_screenshot_folder(int directory, const std::string& name_prefix);

// Window thread, on a screenshot key: copies the displayed frame and hands the copy to a thread
// of its own that writes the file, so the window thread is held only for the copy. A saved
// picture writes one line with its whole path on standard output; a failure to save writes one
// line with the folder and the reason on standard error, and the program goes on. Either way the
// platform is told the file's kind and the outcome (report_saved_file, port/platform.h).
void save_screenshot();

}  // namespace rt
