// The SDL window with its OpenGL context, and the event loop of the window thread.
#include <GL/glew.h>
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

#include "runtime/base/errors.h"
#include "runtime/host/platform/sdl/keyboard_sdl.h"
#include "runtime/host/platform/sdl/pad_sdl.h"
#include "runtime/host/platform/sdl/private/desktop_scale.h"
#include "runtime/host/platform/sdl/private/gl_loader.h"
#include "runtime/host/platform/sdl/private/gl_renderer.h"
#include "runtime/host/platform/sdl/private/sdl_window.h"
#include "runtime/host/platform/sdl/texture_store.h"
#include "runtime/host/port/platform.h"

namespace rt::sdl {

namespace {

// Window thread only.
SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;

// The event type other threads push to wake the loop. Writer: open_window, before video_ready.
Uint32 wake_event = 0;
// 1 once SDL's video is up and wake_event is registered. Writer: the window thread (open_window,
// close_window). Readers: threads that wake the loop (wake).
std::atomic<int> video_ready{0};

// The report of one event to the host.
void dispatch(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: host_close_requested(); break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: host_close_requested(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          reset_projection_cache();
          host_window_resized(event.window.data1, event.window.data2);
          break;
        case SDL_WINDOWEVENT_EXPOSED: host_window_exposed(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: note_sdl_key_state(); break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: handle_sdl_key_event(event); break;
    default:
      handle_sdl_pad_event(event, SDL_GetTicks64());  // the mouse is not used
      break;
  }
}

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

void set_display_hints() {
  const char* back_ends = display_back_ends();
  if (back_ends != nullptr) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, back_ends, SDL_HINT_OVERRIDE);
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
}

// OpenGL's entry points, and whether the context offers framebuffer objects. A loader failure is
// an alert, and the window goes on.
void load_gl() {
  const char* loader_problem = gl_loader_problem(glewInit());
  if (loader_problem != nullptr) alert(loader_problem);
  framebuffer_objects = (loader_problem == nullptr && GLEW_EXT_framebuffer_object) ||
                                SDL_GL_ExtensionSupported("GL_EXT_framebuffer_object")
                            ? 1
                            : 0;
}

}  // namespace

bool read_desktop(desktop_metrics& desktop, port::read_desktop_entry) {
  set_display_hints();
  // The video stays initialised for open_window, which initialises it once more (SDL counts).
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // The usable part of the first display (the desktop less panels), or its whole size.
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 && SDL_GetDisplayBounds(0, &bounds) != 0) return false;
  desktop.usable_width = bounds.w;
  desktop.usable_height = bounds.h;
  desktop.asked_scale = asked_desktop_scale(read_desktop_xft_dpi(), scale_from_gdk(std::getenv("GDK_SCALE")));
  return true;
}

bool open_window(const char* title, int width, int height, int& client_width, int& client_height, std::string& problem,
                 port::open_window_entry) {
  set_display_hints();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    problem = std::string("Cannot open the window: no display (") + SDL_GetError() + ")";
    return false;
  }
  wake_event = SDL_RegisterEvents(1);
  video_ready.store(1);
  open_sdl_pads();  // without SDL's game controllers the game runs on the keyboard alone
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    problem = std::string("Cannot open the window: ") + SDL_GetError();
    return false;
  }
  context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    problem = std::string("Cannot create the window's OpenGL context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(0);  // the frame thread sets the pace
  load_gl();
  SDL_GetWindowSize(window, &client_width, &client_height);
  return true;
}

void set_client_size(int width, int height, port::set_client_size_entry) {
  if (window == nullptr) return;
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) SDL_SetWindowFullscreen(window, 0);
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0) SDL_RestoreWindow(window);  // sizable again
  SDL_SetWindowSize(window, width, height);
  keep_window_on_desktop(width, height);
}

void enter_full_screen(port::enter_full_screen_entry) {
  if (window != nullptr) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void raise_window(port::raise_window_entry) {
  if (window != nullptr) SDL_RaiseWindow(window);
}

void show_drawn_frame(port::show_drawn_frame_entry) {
  if (window != nullptr) SDL_GL_SwapWindow(window);
}

void wake(port::wake_entry) {
  if (video_ready.load() == 0) return;
  SDL_Event event{};
  event.type = wake_event;
  SDL_PushEvent(&event);
}

void run_event_loop(port::run_event_loop_entry) {
  bool again = true;  // the first presentation, for the window just opened
  for (;;) {
    // Asleep until an event comes: from the display, or a wake from another thread.
    // A held pad control's next auto-repeat ends the sleep as an event would.
    const int repeat_wait_ms = repeat_sdl_pad_keys(SDL_GetTicks64());
    SDL_Event event;
    const int got = again                ? SDL_PollEvent(&event)
                    : repeat_wait_ms < 0 ? SDL_WaitEvent(&event)
                                         : SDL_WaitEventTimeout(&event, repeat_wait_ms);
    if (got != 0) {
      dispatch(event);
      while (SDL_PollEvent(&event) != 0) dispatch(event);
    }
    repeat_sdl_pad_keys(SDL_GetTicks64());
    // Only this thread may delete textures: those the program gave up go now.
    free_requested_hardware_images();
    again = host_loop_turn();
  }
}

void close_window(port::close_window_entry) {
  const bool video_up = video_ready.exchange(0) != 0;  // no more wake events from other threads
  close_sdl_pads();
  if (context != nullptr) SDL_GL_DeleteContext(context);
  if (window != nullptr) SDL_DestroyWindow(window);
  context = nullptr;
  window = nullptr;
  if (video_up) SDL_VideoQuit();  // closes the display connection, flushing it
}

}  // namespace rt::sdl
