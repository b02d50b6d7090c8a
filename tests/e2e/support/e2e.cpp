/*
 * Starts real programs as child processes and drives their windows through Xlib and the xdotool
 * command. Both `program` constructors build an edited copy of this process's environment and hand
 * it to start(), which spawns the child with its output going to a temporary file; wait_exit() and
 * the destructor then share pid_ and reaped_. A `display` finds a window by title and pid, and its
 * other methods take the window id that search returned. Waiting is done by polling against a
 * now_ms() deadline, with a check before each deadline test, so a timeout of 0 still looks once.
 * Apart from ok(), the display methods need an open connection, so ok() has to be tested first.
 */
#include "e2e.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/temporary_files.h"

// POSIX leaves this declaration to the program. The array ends with a null pointer, which is what
// stops the loops in the constructors.
extern char** environ;

namespace e2e {

namespace {

// The header holds the connection as void*, so code that includes it needs no Xlib headers.
Display* as_display(void* handle) { return static_cast<Display*>(handle); }

// Xlib's default handler ends the process on a protocol error. With this one the failed call just
// reports through its return value, such as 0 from XGetWindowAttributes or null from XGetImage,
// and the callers test that.
int quiet_errors(Display*, XErrorEvent*) { return 0; }  // windows may vanish while we look

}  // namespace

// The steady clock keeps deadlines right even when the wall clock is set during a test.
long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string program_path(const std::string& name) { return std::string(SKELL_BINARY_DIR) + "/e2e_programs/" + name; }

std::string game_path() { return std::string(SKELL_BINARY_DIR) + "/skellwarden"; }

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    // The last folder has no ':' after it, so find gives npos and min cuts that to the length. For
    // "/usr/bin:/bin" (13 characters) `end` is 8 and then 13, and `start` goes 0, 9, 14, which
    // ends the loop.
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

program::program(const std::string& path, const std::vector<std::string>& args, bool with_display) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // rfind with position 0 can match only at the very start, so this is a prefix test. The '=' in
    // each pattern keeps longer variable names with the same beginning from matching.
    const bool display_entry = text.rfind("DISPLAY=", 0) == 0 || text.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
                               text.rfind("XDG_RUNTIME_DIR=", 0) == 0;
    if (!with_display && display_entry) continue;
    environment.push_back(text);
  }
  start(path, args, std::move(environment));
}

program::program(const std::string& path, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment_changes) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool changed = false;
    for (const std::string& change : environment_changes) {
      // Without a '=', find gives npos and substr returns the whole text, so "NAME" and
      // "NAME=value" both yield "NAME". Given {"LANG=C", "TZ"}, this pass drops the inherited LANG
      // and TZ, and the next one appends only "LANG=C".
      const std::string name = change.substr(0, change.find('='));
      changed = changed || text.rfind(name + "=", 0) == 0;
    }
    if (!changed) environment.push_back(text);
  }
  for (const std::string& change : environment_changes) {
    if (change.find('=') != std::string::npos) environment.push_back(change);
  }
  start(path, args, std::move(environment));
}

namespace {

// A settings folder of its own for each start, empty: neither the tester's settings nor what an
// earlier start remembered (Alt+Enter's full screen, a window sized by hand) reaches a test. All
// of them lie in one folder that goes with the test process.
std::string fresh_config_home() {
  // Both statics last for the whole test process: the folder is made at the first call, and the
  // counter names the homes 1, 2, 3 and so on, so no two starts share one.
  static test_support::scratch_folder folder("skell-e2e-config");
  static int starts = 0;
  const std::filesystem::path home = folder.path() / std::to_string(++starts);
  std::filesystem::create_directories(home);
  return home.string();
}

}  // namespace

void program::start(const std::string& path, const std::vector<std::string>& args,
                    std::vector<std::string> environment) {
  // A test that gives XDG_CONFIG_HOME itself keeps it; every other start gets a fresh one.
  const char* inherited = std::getenv("XDG_CONFIG_HOME");
  // An entry equal to this process's own value counts as inherited, not as chosen by the test, and
  // is replaced. A test that removes the variable by name also ends up with a fresh folder,
  // because the search below then finds no entry.
  const std::string inherited_entry = std::string("XDG_CONFIG_HOME=") + (inherited != nullptr ? inherited : "");
  auto config_entry = std::find_if(environment.begin(), environment.end(),
                                   [](const std::string& text) { return text.rfind("XDG_CONFIG_HOME=", 0) == 0; });
  if (config_entry == environment.end()) {
    environment.push_back("XDG_CONFIG_HOME=" + fresh_config_home());
  } else if (*config_entry == inherited_entry) {
    *config_entry = "XDG_CONFIG_HOME=" + fresh_config_home();
  }
  // mkstemp writes the final name over the X's, so this has to be a writable array. The name is
  // kept for output() and for the unlink in the destructor.
  char output_template[] = "/tmp/e2e_output_XXXXXX";
  const int output = mkstemp(output_template);
  output_path_ = output_template;
  // These pointers lead into the strings of `environment`, so all edits to that vector must come
  // before this point, and it must stay alive until posix_spawn returns. The same holds for
  // `argument_texts` below.
  std::vector<char*> env_pointers;
  for (std::string& text : environment) env_pointers.push_back(text.data());
  env_pointers.push_back(nullptr);
  // By convention the first argument is the program itself, so `args` starts at argv[1].
  std::vector<std::string> argument_texts{path};
  argument_texts.insert(argument_texts.end(), args.begin(), args.end());
  std::vector<char*> arg_pointers;
  for (std::string& text : argument_texts) arg_pointers.push_back(text.data());
  arg_pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both streams are duplicates of one descriptor and share its file offset, so output and error
  // text follow each other in the file instead of overwriting one another.
  posix_spawn_file_actions_adddup2(&actions, output, 1);
  posix_spawn_file_actions_adddup2(&actions, output, 2);
  // A process group of its own, so that the helper processes of its message boxes go with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group whose id is the child's own pid. The destructor's kill(-pid_)
  // depends on this.
  posix_spawnattr_setpgroup(&attributes, 0);
  if (posix_spawn(&pid_, path.c_str(), &actions, &attributes, arg_pointers.data(), env_pointers.data()) != 0) {
    // posix_spawn reports failure by its return value. A pid_ of -1 makes wait_exit() return at
    // once and the destructor skip its kill and wait.
    pid_ = -1;
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(output);
}

program::~program() {
  // The pid_ > 0 test matters: with -1 the negated value would be process 1. The group is killed
  // even after wait_exit() has reaped the program, since helpers can outlive it.
  if (pid_ > 0) kill(-pid_, SIGKILL);  // the program's group: it and any box helper left behind
  // SIGKILL cannot be caught, so this wait ends; it keeps the child from staying behind as a
  // zombie.
  if (pid_ > 0 && !reaped_) waitpid(pid_, nullptr, 0);
  if (!output_path_.empty()) unlink(output_path_.c_str());
}

// An empty result means the program never started or did not end in time. The exit code is not
// stored: once a call has returned it the process is reaped, and a later call finds nothing to
// wait for and runs to its timeout.
std::optional<int> program::wait_exit(int timeout_ms) {
  if (pid_ <= 0) return std::nullopt;
  const long long deadline = now_ms() + timeout_ms;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      // The shell's convention: a program ended by SIGKILL (9) gives 137.
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return std::nullopt;
    }
    if (now_ms() >= deadline) return std::nullopt;
    pause_ms(5);
  }
}

// Reads the file from the start at each call, so it works while the program is still running, but
// text the program has not flushed yet is missing.
std::string program::output() const {
  std::ifstream file(output_path_);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The error handler applies to the whole process, not just to this connection. If no server
// answers within 3 seconds handle_ stays null and ok() is false.
display::display() {
  XSetErrorHandler(quiet_errors);
  // A server whose last client just left resets itself and refuses connections for a moment.
  const long long deadline = now_ms() + 3000;
  while ((handle_ = XOpenDisplay(nullptr)) == nullptr && now_ms() < deadline) pause_ms(20);
}

display::~display() {
  if (handle_ != nullptr) XCloseDisplay(as_display(handle_));
}

// The UTF-8 property wins; WM_NAME is read only when that property is missing, of another type or
// empty. A window that has vanished gives an empty title.
std::string display::title_of(unsigned long window) {
  Display* d = as_display(handle_);
  const Atom net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // The length 1024 counts 32-bit units, so up to 4096 bytes of title are read.
  if (XGetWindowProperty(d, window, net_wm_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && type == utf8) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  if (!title.empty()) return title;
  char* name = nullptr;
  if (XFetchName(d, window, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

namespace {

// Returns 0 for a window that carries no pid or no longer exists.
long window_pid(Display* d, Window window) {
  const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(d, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && count == 1) {
    // Xlib hands out 32-bit properties as an array of long, even where long has 64 bits, hence the
    // cast to unsigned long.
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return pid;
}

}  // namespace

namespace {

// A viewable window titled `title` (of process `pid` when pid > 0) among the children of
// `parent`, or of their children down to `depth` levels: a window manager puts each top-level
// window into a frame of its own.
unsigned long find_window(display& x, Display* d, Window parent, const std::string& title, pid_t pid, int depth) {
  Window root = 0, grandparent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  unsigned long found = 0;
  if (XQueryTree(d, parent, &root, &grandparent, &children, &count) == 0) return 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes;
    // A window that vanished since XQueryTree fails here and is passed over. Skipping a window
    // that is not viewable loses nothing, as its children cannot be viewable either.
    if (XGetWindowAttributes(d, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
    if (x.title_of(children[i]) == title && (pid <= 0 || window_pid(d, children[i]) == pid)) {
      found = children[i];
    } else if (depth > 1) {
      // Called with depth 2 on the root, the search tests each top-level window and then, with
      // depth 1, that window's children, and goes no deeper.
      found = find_window(x, d, children[i], title, pid, depth - 1);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

unsigned long display::wait_for_window(const std::string& title, pid_t pid, int timeout_ms) {
  Display* d = as_display(handle_);
  const long long deadline = now_ms() + timeout_ms;
  for (;;) {
    const unsigned long found = find_window(*this, d, DefaultRootWindow(d), title, pid, 2);
    if (found != 0 || now_ms() >= deadline) return found;
    pause_ms(10);
  }
}

bool display::window_shown(const std::string& title) { return wait_for_window(title, 0, 0) != 0; }

windowed_program::windowed_program(display& x, const std::string& path, const std::vector<std::string>& args,
                                   int timeout_ms)
    : program(path, args) {
  // The base class has already started the program, so pid() is set here. Without an X connection
  // window_ stays 0.
  if (x.ok()) window_ = x.wait_for_window("Untitled", pid(), timeout_ms);
}

windowed_program::windowed_program(display& x, const std::string& path, const std::vector<std::string>& args,
                                   const std::vector<std::string>& environment_changes, int timeout_ms)
    : program(path, args, environment_changes) {
  if (x.ok()) window_ = x.wait_for_window("Untitled", pid(), timeout_ms);
}

// Looks only at direct children of the root and does not descend into frames as find_window does.
int display::windows_of(pid_t pid) {
  Display* d = as_display(handle_);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  int found = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count; ++i) found += window_pid(d, children[i]) == pid;
    if (children != nullptr) XFree(children);
  }
  return found;
}

display::geometry display::client_geometry(unsigned long window) {
  Display* d = as_display(handle_);
  geometry result;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(d, window, &attributes) == 0) return result;
  Window child = 0;
  // The position in `attributes` is relative to the parent, which may be a window manager's frame,
  // so the window's own corner (0, 0) is translated to root coordinates. A window that is gone
  // returns all zeros before this.
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &result.x, &result.y, &child);
  result.width = attributes.width;
  result.height = attributes.height;
  return result;
}

bool display::wait_for_client_size(unsigned long window, int width, int height, int timeout_ms) {
  const long long deadline = now_ms() + timeout_ms;
  for (;;) {
    const geometry g = client_geometry(window);
    if (g.width == width && g.height == height) return true;
    if (now_ms() >= deadline) return false;
    pause_ms(10);
  }
}

std::vector<std::uint32_t> display::screenshot(unsigned long window, int width, int height) {
  Display* d = as_display(handle_);
  std::vector<std::uint32_t> pixels;
  // XGetImage fails when the window is not viewable or the rectangle reaches beyond it. The caller
  // then gets an empty vector, which is why wait_for_picture checks the size before using a
  // picture.
  XImage* image =
      XGetImage(d, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Only the low 24 bits are kept, so unused high bits cannot upset a comparison. In a picture
      // 640 wide, the pixel at x 3, y 2 lands at index 1283.
      pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
    }
  }
  XDestroyImage(image);
  return pixels;
}

std::vector<std::uint32_t> display::screen_pixels(const geometry& area) {
  Display* d = as_display(handle_);
  std::vector<std::uint32_t> pixels;
  // Reading from the root window takes in whatever overlaps the area, where screenshot() asks for
  // one window.
  XImage* image = XGetImage(d, DefaultRootWindow(d), area.x, area.y, static_cast<unsigned>(area.width),
                            static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  pixels.resize(static_cast<std::size_t>(area.width) * area.height);
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      pixels[static_cast<std::size_t>(y) * area.width + x] =
          static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
    }
  }
  XDestroyImage(image);
  return pixels;
}

void display::cover_briefly(unsigned long window, int ms) {
  Display* d = as_display(handle_);
  const geometry g = client_geometry(window);
  XSetWindowAttributes attributes{};
  // Override-redirect keeps a window manager from framing or moving the cover, so it lies exactly
  // over the client area.
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(d, DefaultScreen(d));
  const Window cover =
      XCreateWindow(d, DefaultRootWindow(d), g.x, g.y, static_cast<unsigned>(g.width), static_cast<unsigned>(g.height),
                    0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(d, cover);
  // Waits until the server has handled the mapping, so that `ms` counts from when the cover is up.
  // The XSync after the destroy likewise makes sure it is gone on return.
  XSync(d, False);
  pause_ms(ms);
  XDestroyWindow(d, cover);
  XSync(d, False);
}

void display::close_window(unsigned long window) {
  Display* d = as_display(handle_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  // The call does not wait for a reaction; wait_until_gone() or wait_exit() shows whether the
  // program closed.
  XSendEvent(d, window, False, NoEventMask, &event);
  XFlush(d);
}

void display::maximise(unsigned long window) {
  Display* d = as_display(handle_);
  constexpr long add_state = 1;  // _NET_WM_STATE_ADD
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = add_state;
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  event.xclient.data.l[2] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  event.xclient.data.l[3] = 1;  // asked by an application
  // This request goes to the root window, with the masks under which a window manager listens
  // there. Without a window manager nothing happens, and the new size arrives later, so callers
  // poll for it.
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(d);
}

void display::press_key(unsigned long window, const std::string& key) {
  Display* d = as_display(handle_);
  XRaiseWindow(d, window);
  XSetInputFocus(d, window, RevertToPointerRoot, CurrentTime);
  // xdotool uses a connection of its own, so the focus change must have reached the server before
  // it runs; otherwise the key could go to the window focused before.
  XSync(d, False);
  const std::string command = "xdotool key --clearmodifiers " + key + " >/dev/null 2>&1";
  // The status is dropped, so a key that was not sent shows only in its missing effect, which
  // answer_box() handles by trying again.
  [[maybe_unused]] const int status = std::system(command.c_str());
}

}  // namespace e2e

namespace e2e {

void display::press_key_where_focused(const std::string& key) {
  XSync(as_display(handle_), False);
  const std::string command = "xdotool key --clearmodifiers " + key + " >/dev/null 2>&1";
  [[maybe_unused]] const int status = std::system(command.c_str());
}

void display::move_pointer_into(unsigned long window) {
  Display* d = as_display(handle_);
  const geometry g = client_geometry(window);
  // The target is relative to `window`, so only the size matters: a 640 by 480 window gets the
  // pointer at (320, 240).
  XWarpPointer(d, None, window, 0, 0, 0, 0, g.width / 2, g.height / 2);
  XSync(d, False);
}

void display::move_pointer_to(int x, int y) {
  Display* d = as_display(handle_);
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
  XSync(d, False);
}

bool display::wait_until_gone(unsigned long window, int timeout_ms) {
  Display* d = as_display(handle_);
  const long long deadline = now_ms() + timeout_ms;
  for (;;) {
    XWindowAttributes attributes;
    // A destroyed window makes the call fail, and an unmapped one is no longer viewable. A window
    // whose parent was unmapped also counts as gone.
    if (XGetWindowAttributes(d, window, &attributes) == 0 || attributes.map_state != IsViewable) return true;
    if (now_ms() >= deadline) return false;
    pause_ms(10);
  }
}

// Presses at most four times and waits up to 500 ms after each, so a box that never closes costs
// about two seconds plus the presses themselves.
bool display::answer_box(unsigned long box, const std::string& key) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    press_key(box, key);
    if (wait_until_gone(box, 500)) return true;
  }
  return false;
}

}  // namespace e2e
