// Driving a real program on the X display named by DISPLAY: start it, find its windows, read their
// geometry and pixels, press keys, close the window as its close button does, and wait for the exit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// The path of an e2e program built into <build>/e2e_programs/.
std::string program_path(const std::string& name);

// The path of the game built into <build>/.
std::string game_path();

// Sleeps the calling thread for `ms` milliseconds.
void pause_ms(int ms);

// The full path of the program `name` found through PATH; empty when it is not there.
std::string find_program(const std::string& name);

// A started program, in a process group of its own; the destructor kills the group (the program
// and any message-box helper process it left) and reaps the program.
class program {
 public:
  // Starts `path` with `args`. With `with_display` false, DISPLAY, WAYLAND_DISPLAY and
  // XDG_RUNTIME_DIR are removed from its environment, as on a machine with no desktop session. Standard output and
  // error go to a file that output() reads.
  program(const std::string& path, const std::vector<std::string>& args = {}, bool with_display = true);
  // Starts `path` with `args` in this process's environment changed by `environment_changes`:
  // "NAME=value" sets a variable, "NAME" alone removes it.
  program(const std::string& path, const std::vector<std::string>& args,
          const std::vector<std::string>& environment_changes);
  ~program();
  program(const program&) = delete;
  program& operator=(const program&) = delete;

  pid_t pid() const { return pid_; }
  // The exit code once the program ended within `timeout_ms`; 128 + signal for a killed program.
  std::optional<int> wait_exit(int timeout_ms);
  // Everything the program wrote to standard output and error so far.
  std::string output() const;

 private:
  void start(const std::string& path, const std::vector<std::string>& args, std::vector<std::string> environment);

  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string output_path_;
};

class display;

// A program started as `program` is, and its main window: the window titled "Untitled" that
// carries the program's pid, once it mapped on `x` (within `timeout_ms`); window() is 0 when it
// did not, and the program's output() says why.
class windowed_program : public program {
 public:
  windowed_program(display& x, const std::string& path, const std::vector<std::string>& args = {},
                   int timeout_ms = default_window_timeout_ms);
  windowed_program(display& x, const std::string& path, const std::vector<std::string>& args,
                   const std::vector<std::string>& environment_changes, int timeout_ms = default_window_timeout_ms);
  unsigned long window() const { return window_; }

  // Long enough for a loaded machine: start-up itself waits for the turn of a wall-clock second.
  static constexpr int default_window_timeout_ms = 4000;

 private:
  unsigned long window_ = 0;
};

// An X connection to DISPLAY for the duration of a test.
class display {
 public:
  display();
  ~display();
  display(const display&) = delete;
  display& operator=(const display&) = delete;
  bool ok() const { return handle_ != nullptr; }

  // A mapped top-level window (or one inside a window manager's frame) whose title (UTF-8
  // _NET_WM_NAME, else WM_NAME) is `title`, and whose
  // _NET_WM_PID is `pid` when pid > 0; 0 when none appeared within `timeout_ms`.
  unsigned long wait_for_window(const std::string& title, pid_t pid, int timeout_ms);
  // Whether a window of that title (any process) is mapped now.
  bool window_shown(const std::string& title);
  // How many top-level windows, mapped or not, carry `pid` as their _NET_WM_PID now.
  int windows_of(pid_t pid);
  std::string title_of(unsigned long window);

  struct geometry {
    int x = 0, y = 0, width = 0, height = 0;
  };
  geometry client_geometry(unsigned long window);
  // Polls until the client area is width by height; false on timeout.
  bool wait_for_client_size(unsigned long window, int width, int height, int timeout_ms);

  // The client area's pixels as 0x00RRGGBB, row-major (width x height from the top left).
  std::vector<std::uint32_t> screenshot(unsigned long window, int width, int height);
  // What the screen shows over `area` (root coordinates, inside the screen) as 0x00RRGGBB,
  // row-major: the pixels of whichever window is on top there.
  std::vector<std::uint32_t> screen_pixels(const geometry& area);

  // Covers the client area of `window` with a window of our own for `ms` milliseconds, then takes
  // it away again, leaving the area to be drawn anew.
  void cover_briefly(unsigned long window, int ms);

  // Asks the window manager to maximise `window`, as its maximise button does.
  void maximise(unsigned long window);
  // Sends WM_DELETE_WINDOW, as a window manager does for the close button.
  void close_window(unsigned long window);
  // Gives `window` the keyboard focus and presses `key` (an X key name such as "Return") there.
  void press_key(unsigned long window, const std::string& key);
  // Presses `key` wherever the keyboard focus is, giving no window the focus.
  void press_key_where_focused(const std::string& key);
  // Moves the pointer to the middle of `window`, or to a point of the screen.
  void move_pointer_into(unsigned long window);
  void move_pointer_to(int x, int y);
  // Polls until `window` is unmapped or destroyed; false after `timeout_ms`.
  bool wait_until_gone(unsigned long window, int timeout_ms);
  // Answers the message box `box` with `key`, pressing again while the box stays up (a box just
  // mapped may not take the first press yet). True once the box is gone.
  bool answer_box(unsigned long box, const std::string& key);

 private:
  void* handle_ = nullptr;  // Display*
};

// Milliseconds since an arbitrary start (monotonic).
long long now_ms();

// Polls until `check` holds for the 640 by 480 picture of `window`; false after `timeout_ms`. A
// picture of another size (the window still between modes) is not given to `check`.
template <class Check>
bool wait_for_picture(display& x, unsigned long window, Check check, int timeout_ms = 3000) {
  constexpr int width = 640, height = 480;
  const long long deadline = now_ms() + timeout_ms;
  while (now_ms() < deadline) {
    const std::vector<std::uint32_t> shot = x.screenshot(window, width, height);
    if (shot.size() == static_cast<std::size_t>(width) * height && check(shot)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return false;
}

}  // namespace e2e
