#include "runtime/host/window.h"

#include <GL/glew.h>
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/base/threads.h"
#include "runtime/host/keyboard_sdl.h"
#include "runtime/host/message_box.h"
#include "runtime/host/presentation.h"
#include "runtime/host/private/desktop_scale.h"
#include "runtime/host/private/frame_fit.h"
#include "runtime/host/private/gl_loader.h"
#include "runtime/host/private/latency_probe.h"
#include "runtime/host/private/window_events.h"
#include "runtime/host/private/window_ops.h"

namespace rt {

namespace {

// Window thread only.
SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;
bool redisplay_wanted = false;

// The window thread's id. Written once by install_window_seams, before the other threads exist;
// read by the process ender on any thread.
std::thread::id window_thread;
// The event type other threads push to wake the loop. Writer: open_window, before video_ready.
Uint32 wake_event = 0;
// 1 once the window thread runs its loop, where it sees an end asked for. Writer: the window
// thread (run_window_loop). Reader: the process ender on other threads.
std::atomic<int> window_loop_running{0};
// 1 once SDL's video is up and wake_event is registered. Writer: the window thread (open_window).
// Readers: threads that wake the loop (push_wake).
std::atomic<int> video_ready{0};
// The exit code asked for by the first end_process, -1 = none. Writer: the process ender on any
// thread (first caller wins). Reader: the window thread, which then ends the process.
std::atomic<int> end_code{-1};
// 1 when the game window should be raised. Writers: request_window_raise (any thread, after a
// message box closed) sets it, the window thread clears it. Reader: the window thread.
std::atomic<int> raise_requested{0};
// 1 when present_frame has new work. Writers: request_presentation (the frame thread, or any
// thread freeing hardware images) sets it, the window thread clears it. Reader: the window thread.
std::atomic<int> presentation_requested{0};

void push_wake() {
  if (video_ready.load() == 0) return;
  SDL_Event event{};
  event.type = wake_event;
  SDL_PushEvent(&event);
}

// Window thread: the window goes first, then the process ends with `exit_code`.
[[noreturn]] void finish_process(int exit_code) {
  const bool video_up = video_ready.exchange(0) != 0;  // no more wake events from other threads
  if (context != nullptr) SDL_GL_DeleteContext(context);
  if (window != nullptr) SDL_DestroyWindow(window);
  context = nullptr;
  window = nullptr;
  end_message_box_helpers();  // a box still open goes with the process
  if (video_up) SDL_VideoQuit();  // closes the display connection, flushing it
  std::fflush(nullptr);
  _exit(exit_code);
}

// Ends the process from a thread other than the window thread, leaving the window (if any) to
// the display server, which takes down the windows of a client that goes.
[[noreturn]] void end_around_window_thread(int exit_code) {
  end_message_box_helpers();
  std::fflush(nullptr);
  _exit(exit_code);
}

// The process ender. On the window thread it ends at once; elsewhere it hands the end to the
// window thread and waits for it. A window thread not yet in its loop (still opening the window,
// which can take a second or more) ends nothing in time, and one that does not come within a
// second (held by a modal alert) is not drawing: the process then ends from here.
void end_through_window_thread(int exit_code) {
  if (std::this_thread::get_id() == window_thread) finish_process(exit_code);
  int expected = -1;
  if (!end_code.compare_exchange_strong(expected, exit_code)) return;  // an end is under way
  if (window_loop_running.load() == 0) end_around_window_thread(exit_code);
  push_wake();
  for (int waited = 0; waited < 1000; waited += 10) sleep_ms(10);
  end_around_window_thread(exit_code);
}

void finish_if_asked() {
  const int code = end_code.load();
  if (code >= 0) finish_process(code);
}

void dispatch(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      close_request.store(1);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          close_request.store(1);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          window_resized(event.window.data1, event.window.data2);
          request_redisplay();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          window_exposed();
          request_redisplay();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          note_sdl_key_state();
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      if (event.key.repeat == 0) note_key_arrival();
      handle_sdl_key_event(event);
      break;
    case SDL_KEYUP:
      handle_sdl_key_event(event);
      break;
    default:
      break;  // the mouse is not used
  }
}

}  // namespace

void request_redisplay() { redisplay_wanted = true; }


namespace {

// A window that grew (a scaled window after a screen-mode change) is moved back onto the desktop
// where it would reach past its right or bottom edge, decorations included.
void keep_window_on_desktop(int width, int height) {
  const int display = SDL_GetWindowDisplayIndex(window);
  SDL_Rect desktop{};
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &desktop) != 0) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);  // stays 0 where unknown
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  const int fitted_x = std::max(desktop.x + left, std::min(x, desktop.x + desktop.w - width - right));
  const int fitted_y = std::max(desktop.y + top, std::min(y, desktop.y + desktop.h - height - bottom));
  if (fitted_x != x || fitted_y != y) SDL_SetWindowPosition(window, fitted_x, fitted_y);
}

}  // namespace

void request_client_size(int width, int height) {
  if (window == nullptr) return;
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) SDL_SetWindowFullscreen(window, 0);
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0) SDL_RestoreWindow(window);  // sizable again
  SDL_SetWindowSize(window, width, height);
  keep_window_on_desktop(width, height);
}

void enter_full_screen() {
  if (window != nullptr) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void swap_window_buffers() {
  if (window != nullptr) SDL_GL_SwapWindow(window);
}

void request_window_raise() {
  raise_requested.store(1);
  push_wake();
}

void request_presentation() {
  if (presentation_requested.exchange(1) == 0) push_wake();
}

void install_window_seams() {
  window_thread = std::this_thread::get_id();
  start_latency_probe();
  set_message_box_presenter(present_message_box);
  set_process_ender(end_through_window_thread);
}

namespace {

bool set_in_environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The display back-ends to try: the player's own choice in SDL_VIDEODRIVER, as every SDL program
// takes it; otherwise X11 first, and Wayland only where a Wayland display is named: probing for
// one elsewhere makes the Wayland libraries print about XDG_RUNTIME_DIR before our own line.
// Without either SDL would fall back to an invisible back-end, which is not a display. nullptr:
// SDL reads SDL_VIDEODRIVER itself.
const char* display_back_ends() {
  if (set_in_environment("SDL_VIDEODRIVER")) return nullptr;
  return set_in_environment("WAYLAND_DISPLAY") ? "x11,wayland" : "x11";
}

// The usable part of the first display (the desktop less panels), or its whole size.
bool desktop_size(int& width, int& height) {
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 && SDL_GetDisplayBounds(0, &bounds) != 0) return false;
  width = bounds.w;
  height = bounds.h;
  return true;
}

void set_display_hints() {
  const char* back_ends = display_back_ends();
  if (back_ends != nullptr) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, back_ends, SDL_HINT_OVERRIDE);
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
}

}  // namespace

bool window_scale_fits_desktop(int scale) {
  if (scale <= 1) return true;
  set_display_hints();
  // Without a display the scale cannot be checked; open_window then says there is none. The
  // video stays initialised for open_window, which initialises it once more (SDL counts).
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return true;
  int width = 0, height = 0;
  if (!desktop_size(width, height)) return true;
  const int largest = largest_window_scale(width, height);
  if (scale <= largest) return true;
  std::fprintf(stderr, "Cannot open the window: --scale %d does not fit the desktop of %d by %d pixels (%d is the largest)\n",
               scale, width, height, largest);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return false;
}

namespace {

// The scale the desktop asks for (Xft.dpi, GDK_SCALE), as far as a window of the largest screen
// fits its usable part.
int chosen_desktop_scale() {
  int width = 0, height = 0;
  if (!desktop_size(width, height)) return 1;
  return desktop_window_scale(read_desktop_xft_dpi(), scale_from_gdk(std::getenv("GDK_SCALE")), width, height);
}

}  // namespace

bool open_window() {
  set_display_hints();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "Cannot open the window: no display (%s)\n", SDL_GetError());
    return false;
  }
  if (window_scale.load() == 0) window_scale.store(chosen_desktop_scale());
  wake_event = SDL_RegisterEvents(1);
  video_ready.store(1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  const int scale = window_scale.load();
  window = SDL_CreateWindow("Untitled", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640 * scale, 400 * scale,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    std::fprintf(stderr, "Cannot open the window: %s\n", SDL_GetError());
    return false;
  }
  context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    std::fprintf(stderr, "Cannot create the window's OpenGL context: %s\n", SDL_GetError());
    return false;
  }
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(0);  // the frame thread sets the pace

  const char* loader_problem = gl_loader_problem(glewInit());
  if (loader_problem != nullptr) alert(loader_problem);
  framebuffer_objects = (loader_problem == nullptr && GLEW_EXT_framebuffer_object) ||
                                SDL_GL_ExtensionSupported("GL_EXT_framebuffer_object")
                            ? 1
                            : 0;

  // The first reshape with the size the window got; the first presentation follows it.
  request_redisplay();
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  window_resized(width, height);
  return true;
}

int run_window_loop() {
  window_loop_running.store(1);
  for (;;) {
    finish_if_asked();
    // Asleep until an event comes: from the display, or a wake from another thread.
    SDL_Event event;
    if ((redisplay_wanted ? SDL_PollEvent(&event) : SDL_WaitEvent(&event)) != 0) {
      dispatch(event);
      while (SDL_PollEvent(&event) != 0) dispatch(event);
    }
    finish_if_asked();
    if (raise_requested.exchange(0) != 0 && window != nullptr) SDL_RaiseWindow(window);
    if (presentation_requested.exchange(0) != 0 || presentation_pending()) redisplay_wanted = true;
    if (redisplay_wanted) {
      redisplay_wanted = false;
      present_frame();
    }
  }
  return 0;
}

}  // namespace rt
