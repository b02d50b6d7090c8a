// The page's canvas as the window, and the window thread's loop on the page's main thread: the
// browser's own event loop runs it, so the loop hands back to the browser instead of sleeping and
// runs a turn whenever an event came or another thread queued a wake.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "runtime/host/platform/web/private/page.h"
#include "runtime/host/port/platform.h"

namespace rt::web {

namespace {

constexpr const char* canvas_target = "#canvas";
// The element that goes full screen: the canvas's container, so that the page's dialogs stay
// visible above the picture.
constexpr const char* stage_target = "#stage";

// 1 from open_window to close_window: wakes and events then lead to turns. Writer: the window
// thread. Readers: wake on every thread.
std::atomic<int> page_open{0};
// 1 while a turn is queued for the window thread and has not begun: further wakes meanwhile add
// nothing. Writers: wake on any thread sets it (exchange); the turn clears it as it begins.
std::atomic<int> turn_queued{0};

// The canvas's size in device pixels (its CSS size times the device's pixel ratio), which its
// drawing buffer is given. Window thread only.
void measure_canvas(int& width, int& height) {
  double css_width = 0, css_height = 0;
  emscripten_get_element_css_size(canvas_target, &css_width, &css_height);
  const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
  width = std::max(1, static_cast<int>(std::lround(css_width * ratio)));
  height = std::max(1, static_cast<int>(std::lround(css_height * ratio)));
  int buffer_width = 0, buffer_height = 0;
  emscripten_get_canvas_element_size(canvas_target, &buffer_width, &buffer_height);
  if (buffer_width != width || buffer_height != height)
    emscripten_set_canvas_element_size(canvas_target, width, height);
}

void run_turn() {
  turn_queued.store(0);
  if (page_open.load() == 0) return;
  if (host_loop_turn()) wake();  // more to do: another turn once the browser had its own
}

void run_turn_from_timer(void*) { run_turn(); }

// The canvas's new size, reported to the host (after the browser laid the page out again).
void report_canvas_size(void*) {
  if (page_open.load() == 0) return;
  int width = 0, height = 0;
  measure_canvas(width, height);
  host_window_resized(width, height);
  wake();
}

EM_BOOL on_resize(int, const EmscriptenUiEvent*, void*) {
  report_canvas_size(nullptr);
  return EM_FALSE;
}

EM_BOOL on_full_screen_change(int, const EmscriptenFullscreenChangeEvent*, void*) {
  report_canvas_size(nullptr);
  return EM_FALSE;
}

}  // namespace

bool read_desktop(desktop_metrics& desktop, port::read_desktop_entry) {
  // The page is the desktop: the host's window scale has nothing to choose from.
  desktop.usable_width = EM_ASM_INT({ return window.innerWidth; });
  desktop.usable_height = EM_ASM_INT({ return window.innerHeight; });
  desktop.asked_scale = 1;
  return desktop.usable_width > 0 && desktop.usable_height > 0;
}

bool open_window(const char* title, int, int, int& client_width, int& client_height, std::string& problem,
                 port::open_window_entry) {
  const int has_canvas = EM_ASM_INT({ return document.getElementById('canvas') ? 1 : 0; });
  if (has_canvas == 0) {
    problem = "Cannot open the window: the page has no canvas";
    return false;
  }
  EM_ASM({ document.title = UTF8ToString($0); }, title);
  measure_canvas(client_width, client_height);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, on_resize);
  emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, on_full_screen_change);
  listen_to_keys();
  listen_to_touch();
  page_open.store(1);
  listen_to_pads();
  return true;
}

void set_client_size(int, int, port::set_client_size_entry) {
  // A page cannot size the browser's window: the canvas keeps the page's size, leaving full
  // screen first, and the host hears the size it has.
  EmscriptenFullscreenChangeEvent state{};
  if (emscripten_get_fullscreen_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.isFullscreen) {
    emscripten_exit_fullscreen();
  }
  emscripten_async_call(report_canvas_size, nullptr, 0);
}

void enter_full_screen(port::enter_full_screen_entry) {
  // The browser allows full screen only inside the handler of a key or a click: the request waits
  // for the next one (Alt+Enter's own key release) when this turn is not inside one.
  const EMSCRIPTEN_RESULT asked = emscripten_request_fullscreen(stage_target, EM_TRUE);
  if (asked != EMSCRIPTEN_RESULT_SUCCESS && asked != EMSCRIPTEN_RESULT_DEFERRED) {
    emscripten_async_call(report_canvas_size, nullptr, 0);
  }
}

void raise_window(port::raise_window_entry) {}

void run_event_loop(port::run_event_loop_entry) {
  // The canvas has its size from the start (a desktop's window reports it once mapped), and the
  // first presentation follows.
  report_canvas_size(nullptr);
  // The browser's event loop takes over; events and queued turns come back through it.
  emscripten_exit_with_live_runtime();
}

void close_window(port::close_window_entry) {
  page_open.store(0);
  forget_keys();
  forget_pads();
  forget_touch();
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
  emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
}

void wake(port::wake_entry) {
  if (page_open.load() == 0 || turn_queued.exchange(1) != 0) return;
  if (emscripten_is_main_browser_thread()) {
    emscripten_async_call(run_turn_from_timer, nullptr, 0);
  } else {
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_V, run_turn);
  }
}

}  // namespace rt::web
