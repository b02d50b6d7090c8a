#include "runtime/graphics/screen_handover.h"

#include <chrono>

#include "runtime/base/flags.h"
#include "runtime/base/threads.h"
#include "runtime/base/wakeups.h"

namespace rt {

std::atomic<int> mode_switch_state{0};
std::atomic<int> screen_hidden{0};
std::atomic<int> auto_display{1};
std::atomic<int> frame_loop_started{0};
std::atomic<int> screen_changed{0};

namespace {

// Whether this thread holds the hand-over, so end_screen_change releases only what begin took.
bool holding_screen = false;

// How long a screen change waits for its hand-over before it looks again without a wake.
constexpr auto grant_wait_step = std::chrono::milliseconds(4);

}  // namespace

bool display_host_running() { return auto_display.load() != 0 && frame_loop_started.load() != 0; }

void begin_screen_change() {
  if (holding_screen || !display_host_running()) return;
  int idle = 0;
  mode_switch_state.compare_exchange_strong(idle, 1);
  for (;;) {
    // The frame thread stops composing when the system ends; it then waits for this thread to
    // park, so waiting on here for the grant would never end.
    if (stop_program.load() != 0) park_program_thread();
    const std::uint64_t seen_wakes = program_wakes();
    if (mode_switch_state.load() == 2) break;
    // The grant and the exit wake this wait; the deadline is only a safety net.
    idle_wait_until(std::chrono::steady_clock::now() + grant_wait_step, seen_wakes);
  }
  holding_screen = true;
}

void end_screen_change() {
  if (!holding_screen) return;
  holding_screen = false;
  mode_switch_state.store(0);
}

}  // namespace rt
