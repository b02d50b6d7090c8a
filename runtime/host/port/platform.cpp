// The platform of no platform at all, and the port's installed platform.
//
// PLATFORM: none. What the host runs on until start-up installs the build's platform; unit tests
// that never open a window stay on it.
// LIMITATIONS: no display (read_desktop and open_window fail), no boxes (answered `failed`, so
// the host prints them), no hardware images; every other entry does nothing. It never calls an
// entry point: there is no event loop to call them from (run_event_loop returns at once).
// DEPENDENCIES: none.
#include "runtime/host/port/platform.h"

#include <atomic>

namespace rt {

namespace {

const host_platform no_platform{
    .name = "none",
    .take_process_start = [](int, char**, port::take_process_start_entry) {},
    .prepare = [](port::prepare_entry) { return true; },
    .hardware_image_operations = [](port::hardware_image_operations_entry) -> const texture_operations* {
      return nullptr;
    },
    .read_desktop = [](desktop_metrics&, port::read_desktop_entry) { return false; },
    .open_window =
        [](const char*, int, int, int&, int&, std::string& problem, port::open_window_entry) {
          problem = "Cannot open the window: no display (no platform)";
          return false;
        },
    .set_client_size = [](int, int, port::set_client_size_entry) {},
    .enter_full_screen = [](port::enter_full_screen_entry) {},
    .raise_window = [](port::raise_window_entry) {},
    .draw_frame = [](const frame_drawing&, port::draw_frame_entry) {},
    .show_drawn_frame = [](port::show_drawn_frame_entry) {},
    .run_event_loop = [](port::run_event_loop_entry) {},
    .close_window = [](port::close_window_entry) {},
    .wake = [](port::wake_entry) {},
    .show_message_box = [](const std::string&, const std::string&, message_style,
                           port::show_message_box_entry) { return message_answer::failed; },
    .end_message_boxes = [](port::end_message_boxes_entry) {},
    .report_saved_file = [](const saved_file_report&, port::report_saved_file_entry) {},
};

// Writer: start-up (before the other threads exist) and tests. Readers: every thread.
std::atomic<const host_platform*> installed{&no_platform};

}  // namespace

const char* saved_file_kind_name(saved_file_kind kind) {
  switch (kind) {
    case saved_file_kind::screenshot_png: return "screenshot_png";
  }
  return "unknown";
}

const char* saved_file_outcome_name(saved_file_outcome outcome) {
  switch (outcome) {
    case saved_file_outcome::saved: return "saved";
    case saved_file_outcome::not_saved: return "not_saved";
  }
  return "unknown";
}

void install_platform(const host_platform* platform) { installed.store(platform != nullptr ? platform : &no_platform); }

const host_platform& platform() { return *installed.load(); }

}  // namespace rt
