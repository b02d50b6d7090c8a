// PLATFORM: web. The page's canvas as the window, its keyboard, focus and game pads through the
// browser's own interface (html5.h), message boxes as modal dialogs on the page, and the page's
// main thread as the window thread, woken by calls queued to it from the other threads. The same
// module runs under Node for replays without a page (the window is then never opened).
//
// LIMITATIONS, and why:
// - take_process_start does nothing: the page starts no helper of its own.
// - hardware_image_operations gives none: hardware images stay in memory and the run-time draws
//   them itself.
// - raise_window does nothing: the page's dialogs lie on the page, beside the canvas, and nothing
//   of another program can cover it.
// - set_client_size cannot size the browser's window: it leaves full screen and reports the size
//   the canvas has.
// - enter_full_screen may wait for the player's next key or click, the only moments a browser
//   allows it.
// - run_event_loop returns the thread to the browser's own event loop, which runs the host's turns
//   from then on.
// - It never reports host_close_requested (a page has no close button of the game's: closing the
//   tab ends everything at once) nor host_window_exposed (the canvas keeps its pixels).
// - A saved file is downloaded by the page's script, the player seeing no folder of the page's.
//
// DEPENDENCIES: emscripten (html5.h, its threads and its file system), the page's own script
// (page/page.js, as window.skellPage) and its Node twin (node_module.js).
#include <chrono>

#include "runtime/base/idle_poll.h"
#include "runtime/host/platform/web/private/page.h"
#include "runtime/host/port/platform.h"

namespace rt {

namespace {

// A program loop that only polls for keys sleeps between its polls, and a key press ends the sleep
// at once. A worker of the page pays about twice what a desktop thread pays for each wake, so such
// a loop sleeps up to 8 ms at a time here rather than 2 ms: 125 wakes a second instead of 500.
constexpr std::chrono::microseconds longest_poll_sleep{8000};

void take_no_helper_start(int, char**, port::take_process_start_entry) {}

bool prepare_page(port::prepare_entry) {
  set_longest_idle_step(longest_poll_sleep);
  return true;
}

const texture_operations* no_hardware_images(port::hardware_image_operations_entry) { return nullptr; }

const host_platform web_platform{
    .name = "web",
    .take_process_start = take_no_helper_start,
    .prepare = prepare_page,
    .hardware_image_operations = no_hardware_images,
    .read_desktop = web::read_desktop,
    .open_window = web::open_window,
    .set_client_size = web::set_client_size,
    .enter_full_screen = web::enter_full_screen,
    .raise_window = web::raise_window,
    .draw_frame = web::draw_frame,
    .show_drawn_frame = web::show_drawn_frame,
    .run_event_loop = web::run_event_loop,
    .close_window = web::close_window,
    .wake = web::wake,
    .show_message_box = web::show_message_box,
    .end_message_boxes = web::end_message_boxes,
    .report_saved_file = web::report_saved_file,
};

}  // namespace

const host_platform& built_platform() { return web_platform; }

}  // namespace rt
