#include "runtime/host/platform/sdl/private/box_keeper.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace rt {

namespace {

int ignore_x_error(Display*, XErrorEvent*) { return 0; }  // a window may go while the keeper looks at it
int end_keeper_on_lost_display(Display*) { _exit(0); }    // the display went away: nothing left to keep

// The keeper's whole state; it lives in the keeper process alone.
class keeper {
 public:
  keeper(Display* d, pid_t program, std::string title)
      : d_(d), root_(DefaultRootWindow(d)), program_(program), title_(std::move(title)) {
    net_wm_pid_ = XInternAtom(d_, "_NET_WM_PID", False);
    net_wm_name_ = XInternAtom(d_, "_NET_WM_NAME", False);
    utf8_string_ = XInternAtom(d_, "UTF8_STRING", False);
    net_wm_state_ = XInternAtom(d_, "_NET_WM_STATE", False);
    net_wm_state_modal_ = XInternAtom(d_, "_NET_WM_STATE_MODAL", False);
    net_active_window_ = XInternAtom(d_, "_NET_ACTIVE_WINDOW", False);
    net_supporting_wm_check_ = XInternAtom(d_, "_NET_SUPPORTING_WM_CHECK", False);
  }

  // Watches the top-level windows there are now, and those inside a window manager's frames: the
  // program's window may be among them. Windows created later are reported by the root window.
  void watch_existing_windows() {
    XSelectInput(d_, root_, SubstructureNotifyMask);
    for (Window top : children_of(root_)) {
      watch(top, false);
      for (Window inner : children_of(top)) watch(inner, false);
    }
  }

  void handle(const XEvent& event) {
    if (event.type == CreateNotify && event.xcreatewindow.parent == root_) watch(event.xcreatewindow.window, true);
    if (event.type == DestroyNotify) forget(event.xdestroywindow.window);
  }

  // Brings the box and the window into order once both are known, and keeps them so.
  void settle() {
    if (box_ == None) box_ = find_box();
    if (window_ == None) window_ = find_program_window();
    if (box_ == None || !viewable(box_)) return;
    if (window_ != None && !viewable(window_)) return;
    if (window_ != None && !tied_) tie_box_to_window();
    if (window_ != None && below_window(box_)) raise_box();
    if (!focused_once_ || focus_astray()) focus_box();
  }

  // After the box closed: without a window manager nobody else gives the window the focus back.
  void hand_focus_back() {
    if (window_ == None || window_manager_running() || !viewable(window_)) return;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d_, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == root_ || focus == box_) {
      XSetInputFocus(d_, window_, RevertToPointerRoot, CurrentTime);
    }
    XSync(d_, False);
  }

 private:
  struct watched_window {
    Window id;
    bool created_after_start;  // only such a window can be the box
  };

  std::vector<Window> children_of(Window parent) {
    Window root = None, grandparent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> list;
    if (XQueryTree(d_, parent, &root, &grandparent, &children, &count) != 0 && children != nullptr) {
      list.assign(children, children + count);  // bottom to top
    }
    if (children != nullptr) XFree(children);
    return list;
  }

  void watch(Window w, bool created_after_start) {
    XSelectInput(d_, w, StructureNotifyMask | FocusChangeMask);
    watched_.push_back({w, created_after_start});
  }

  void forget(Window w) {
    watched_.erase(std::remove_if(watched_.begin(), watched_.end(), [w](const watched_window& x) { return x.id == w; }),
                   watched_.end());
    if (w == box_) box_ = None;
    if (w == window_) {
      window_ = None;
      tied_ = false;
    }
  }

  bool viewable(Window w) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(d_, w, &attributes) != 0 && attributes.map_state == IsViewable;
  }

  std::string title_of(Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(d_, w, net_wm_name_, 0, 1024, False, utf8_string_, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && type == utf8_string_) {
      title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    char* name = nullptr;
    if (title.empty() && XFetchName(d_, w, &name) != 0 && name != nullptr) title = name;
    if (name != nullptr) XFree(name);
    return title;
  }

  long pid_of(Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(d_, w, net_wm_pid_, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && count == 1) {
      pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) XFree(data);
    return pid;
  }

  Window find_box() {
    for (const watched_window& w : watched_) {
      if (w.created_after_start && viewable(w.id) && pid_of(w.id) != program_ && title_of(w.id) == title_) return w.id;
    }
    return None;
  }

  Window find_program_window() {
    for (const watched_window& w : watched_) {
      if (pid_of(w.id) == program_ && viewable(w.id)) return w.id;
    }
    return None;
  }

  // The child of the root window that holds `w`: the window itself, or a window manager's frame.
  Window top_level(Window w) {
    for (int depth = 0; depth < 8; ++depth) {
      Window root = None, parent = None;
      Window* children = nullptr;
      unsigned int count = 0;
      if (XQueryTree(d_, w, &root, &parent, &children, &count) == 0) return w;
      if (children != nullptr) XFree(children);
      if (parent == root || parent == None) return w;
      w = parent;
    }
    return w;
  }

  bool window_manager_running() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window check = None;
    if (XGetWindowProperty(d_, root_, net_supporting_wm_check_, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && count == 1) {
      check = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) XFree(data);
    XWindowAttributes attributes;
    return check != None && XGetWindowAttributes(d_, check, &attributes) != 0;
  }

  // Whether the box (in its frame, if any) lies below the program's window in the stacking order.
  bool below_window(Window box) {
    const Window box_top = top_level(box);
    const Window window_top = top_level(window_);
    const std::vector<Window> stack = children_of(root_);
    const auto box_at = std::find(stack.begin(), stack.end(), box_top);
    const auto window_at = std::find(stack.begin(), stack.end(), window_top);
    return box_at != stack.end() && window_at != stack.end() && box_at < window_at;
  }

  // Whether the keyboard focus is nowhere, or on the program's window, while the box is up.
  bool focus_astray() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d_, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == root_) return true;
    return window_ != None && (focus == window_ || focus == top_level(window_));
  }

  void send_to_window_manager(Window about, Atom message, long l0, long l1, long l2, long l3) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = about;
    event.xclient.message_type = message;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    XSendEvent(d_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  }

  // The box belongs to the window from now on: a window manager keeps a modal transient above its
  // window and sends the window's focus to it.
  void tie_box_to_window() {
    XSetTransientForHint(d_, box_, window_);
    constexpr long add = 1, by_pager = 2;
    if (window_manager_running()) {
      send_to_window_manager(box_, net_wm_state_, add, static_cast<long>(net_wm_state_modal_), 0, by_pager);
    } else {
      XChangeProperty(d_, box_, net_wm_state_, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&net_wm_state_modal_), 1);
    }
    tied_ = true;
    focused_once_ = false;  // the window may have taken the focus as it opened
  }

  // With a window manager the request goes to it (it restacks the frames); without one the box
  // is raised at once.
  void raise_box() { XRaiseWindow(d_, box_); }

  void focus_box() {
    constexpr long by_pager = 2;  // a request the window manager grants as it is, like a pager's
    if (window_manager_running()) {
      send_to_window_manager(box_, net_active_window_, by_pager, CurrentTime, static_cast<long>(window_), 0);
    } else {
      XSetInputFocus(d_, box_, RevertToPointerRoot, CurrentTime);
    }
    focused_once_ = true;
  }

  Display* d_;
  Window root_;
  pid_t program_;
  std::string title_;
  Atom net_wm_pid_, net_wm_name_, utf8_string_, net_wm_state_, net_wm_state_modal_, net_active_window_,
      net_supporting_wm_check_;
  std::vector<watched_window> watched_;
  Window box_ = None;
  Window window_ = None;
  bool tied_ = false;
  bool focused_once_ = false;
};

// The keeper process: sleeps until the display reports a change or the helper says that the box
// has closed (its end of the stop pipe closes).
[[noreturn]] void run_keeper(pid_t program, const std::string& title, int ready_fd, int stop_fd) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) _exit(0);
  XSetErrorHandler(ignore_x_error);
  XSetIOErrorHandler(end_keeper_on_lost_display);
  keeper k(d, program, title);
  k.watch_existing_windows();
  XSync(d, False);
  [[maybe_unused]] const ssize_t told = write(ready_fd, "r", 1);
  close(ready_fd);
  for (;;) {
    while (XPending(d) > 0) {
      XEvent event;
      XNextEvent(d, &event);
      k.handle(event);
    }
    k.settle();
    if (XPending(d) > 0) continue;  // the round trips of settle may have read new events
    pollfd watched[2] = {{ConnectionNumber(d), POLLIN, 0}, {stop_fd, POLLIN, 0}};
    if (poll(watched, 2, -1) < 0 && errno != EINTR) break;
    if (watched[1].revents != 0) break;
  }
  k.hand_focus_back();
  XCloseDisplay(d);
  _exit(0);
}

}  // namespace

box_keeper start_box_keeper(pid_t program, const std::string& title) {
  box_keeper keeper;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return keeper;
  int ready[2], stop[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return keeper;
  if (pipe2(stop, O_CLOEXEC) != 0) {
    close(ready[0]);
    close(ready[1]);
    return keeper;
  }
  const pid_t helper = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != helper) _exit(0);
    close(ready[0]);
    close(stop[1]);
    run_keeper(program, title, ready[1], stop[0]);
  }
  close(ready[1]);
  close(stop[0]);
  if (pid < 0) {
    close(ready[0]);
    close(stop[1]);
    return keeper;
  }
  // Ready, or the end of the pipe when the keeper could not watch the display.
  char byte = 0;
  while (read(ready[0], &byte, 1) < 0 && errno == EINTR) {}
  close(ready[0]);
  keeper.pid = pid;
  keeper.stop_fd = stop[1];
  return keeper;
}

void stop_box_keeper(box_keeper& keeper) {
  if (keeper.stop_fd >= 0) close(keeper.stop_fd);
  keeper.stop_fd = -1;
  if (keeper.pid > 0) {
    while (waitpid(keeper.pid, nullptr, 0) < 0 && errno == EINTR) {}
  }
  keeper.pid = -1;
}

}  // namespace rt
