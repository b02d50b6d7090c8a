#include "runtime/host/port/platform.h"

#include <atomic>

namespace rt {

namespace {

// No platform at all: no display, no boxes. What the host runs on until start-up installs the
// build's platform (unit tests that never open a window stay on it).
void take_no_process_start(int, char**) {}
bool prepare_nothing() { return true; }
const texture_operations* no_hardware_images() { return nullptr; }
bool no_desktop(desktop_metrics&) { return false; }
bool no_window(const char*, int, int, int&, int&, std::string& problem) {
  problem = "Cannot open the window: no display (no platform)";
  return false;
}
void ignore_size(int, int) {}
void do_nothing() {}
void draw_nothing(const frame_drawing&) {}
message_answer no_box(const std::string&, const std::string&, message_style) { return message_answer::failed; }
void keep_file_in_place(const std::string&) {}

const host_platform no_platform{
    "none",
    take_no_process_start,
    prepare_nothing,
    no_hardware_images,
    no_desktop,
    no_window,
    ignore_size,
    do_nothing,
    do_nothing,
    draw_nothing,
    do_nothing,
    do_nothing,
    do_nothing,
    do_nothing,
    no_box,
    do_nothing,
    keep_file_in_place,
};

// Writer: start-up (before the other threads exist) and tests. Readers: every thread.
std::atomic<const host_platform*> installed{&no_platform};

}  // namespace

void install_platform(const host_platform* platform) { installed.store(platform != nullptr ? platform : &no_platform); }

const host_platform& platform() { return *installed.load(); }

}  // namespace rt
