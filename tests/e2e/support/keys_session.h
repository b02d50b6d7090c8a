// Helpers for the keyboard and program-end tests: waiting for what a program writes to standard
// output, the key lines of the key-showing program, a process's processor time, and a window
// manager on the display for the length of one test.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace e2e {

// Polls the program's output until it holds `text`; false after `timeout_ms`.
bool wait_for_output(const program& p, const std::string& text, int timeout_ms);

// Waits until the program's thread named `thread_name` (the run-time names them "program",
// "frame" and "event") has slept once more from now on: the program thread sleeps only where it
// waits for something, such as a key. False when it did not within `timeout_ms`, or the program
// ended first.
bool wait_for_thread_sleep(const program& p, const std::string& thread_name, int timeout_ms);

// The lines of `output` that begin with "key ", in order.
std::vector<std::string> key_lines(const std::string& output);
// The number of lines of `output` that are exactly "tick".
int tick_count(const std::string& output);

// User plus system processor time of a process so far, in seconds (from /proc/<pid>/stat).
double processor_seconds(pid_t pid);

// Runs a window manager (openbox, no session management) on DISPLAY from construction to
// destruction; the destructor ends it whatever happened in between. Without key or mouse
// bindings by default; with `stock_configuration`, the system's own rc.xml as a desktop with
// openbox has it (it binds Print Screen, among others).
class window_manager {
 public:
  explicit window_manager(bool stock_configuration = false);
  ~window_manager();
  window_manager(const window_manager&) = delete;
  window_manager& operator=(const window_manager&) = delete;
  bool started() const { return pid_ > 0; }
  // Polls until the top-level window `window` has been taken into a frame of the window
  // manager (its parent is no longer the root window); false after `timeout_ms`.
  bool wait_until_managed(unsigned long window, int timeout_ms);

 private:
  pid_t pid_ = -1;
  std::string config_path_;
};

}  // namespace e2e
