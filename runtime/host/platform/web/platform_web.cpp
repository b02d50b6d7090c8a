// The web platform: the page's canvas as the window, its keyboard and focus events through the
// browser's own interface (html5.h), message boxes as modal dialogs on the page, and the page's
// main thread as the window thread, woken by calls queued to it from the other threads.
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

void take_no_helper_start(int, char**) {}

bool prepare_page() {
  set_longest_idle_step(longest_poll_sleep);
  return true;
}
// Hardware images stay in memory and are drawn by the run-time itself.
const texture_operations* no_hardware_images() { return nullptr; }

const host_platform web_platform{
    "web",
    take_no_helper_start,
    prepare_page,
    no_hardware_images,
    web::read_desktop,
    web::open_window,
    web::set_client_size,
    web::enter_full_screen,
    web::raise_window,
    web::draw_frame,
    web::show_drawn_frame,
    web::run_event_loop,
    web::close_window,
    web::wake,
    web::show_message_box,
    web::end_message_boxes,
    web::hand_saved_file,
};

}  // namespace

const host_platform& built_platform() { return web_platform; }

}  // namespace rt
