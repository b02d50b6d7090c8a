// The page's on-screen controls (page/touch.js) as keys: the page's script decides which control
// each finger holds and tells each control's going down and up here; the D-pad, Jump, Back and
// Start are the pad's controls (the arrows, Space, Escape, Enter: input/pad_keys.h) and repeat as
// a pad's do, Pause is the Pause key. So a session played by touch reaches the key buffer, and
// its recording, exactly as one played on the keyboard or a pad.
//
// The controls have the pad slot after the pads' own: a finger and a pad, or the keyboard, that
// hold the same arrow are separate keys, as two pads' are.
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cstdint>

#include "runtime/host/input/pad_keys.h"
#include "runtime/host/input/pad_presses.h"
#include "runtime/host/input/pad_slots.h"
#include "runtime/host/platform/web/private/page.h"
#include "runtime/host/platform/web/web_keys.h"
#include "runtime/host/platform/web/web_pads.h"
#include "runtime/host/port/platform.h"
#include "runtime/host/present/presentation.h"

namespace rt::web {

namespace {

constexpr int touch_slot = pad_slot_count;
// Pause: the last key of the touch slot, which no pad control uses.
constexpr int touch_pause_key = web_first_pad_key + (touch_slot + 1) * pad_physical_keys_each - 1;
static_assert(pad_control_count < pad_physical_keys_each, "the Pause key is none of a pad control's");
static_assert(touch_pause_key < platform_physical_keys, "the touch controls' keys are physical keys of the port");

// The controls as the page numbers them (page/touch_rules.js, CONTROLS).
enum class touch_control : int { up, down, left, right, jump, back, start, pause };
constexpr int touch_control_count = 8;

// The controls held and the repeat's timer. Window thread only (the page's main thread, where
// the page's touch events and the timer run).
struct touch_state {
  pad_presses presses{web_first_pad_key, touch_slot};
  bool pause_down = false;
  bool listening = false;      // from listen_to_touch to forget_touch
  bool repeat_queued = false;  // a repeat waits on the browser's timer
};

touch_state touch;

std::uint64_t now_ms() { return static_cast<std::uint64_t>(emscripten_get_now()); }

pad_control as_pad_control(touch_control control) {
  switch (control) {
    case touch_control::up: return pad_control::dpad_up;
    case touch_control::down: return pad_control::dpad_down;
    case touch_control::left: return pad_control::dpad_left;
    case touch_control::right: return pad_control::dpad_right;
    case touch_control::jump: return pad_control::a;
    case touch_control::back: return pad_control::b;
    case touch_control::start: break;
    case touch_control::pause: break;  // a key of its own, not a pad's (set_pause)
  }
  return pad_control::start;
}

void report_repeats(void*);

void queue_repeat(int delay_ms) {
  if (delay_ms < 0 || touch.repeat_queued) return;
  touch.repeat_queued = true;
  emscripten_set_timeout(report_repeats, std::max(delay_ms, 1), nullptr);
}

// A queued repeat is never taken back: once the control is let go it finds nothing due.
void report_repeats(void*) {
  touch.repeat_queued = false;
  if (!touch.listening) return;
  const std::uint64_t made = touch.presses.reports_made();
  const int next_ms = touch.presses.report_repeats(now_ms());
  if (touch.presses.reports_made() != made) wake();
  queue_repeat(next_ms);
}

void set_pause(bool down) {
  if (down == touch.pause_down) return;
  touch.pause_down = down;
  if (down) {
    host_key_down(touch_pause_key, web_key_value("Pause", {}), false);
  } else {
    host_key_up(touch_pause_key);
  }
}

void release_everything() {
  touch.presses.release_all();
  set_pause(false);
}

}  // namespace

void listen_to_touch() { touch.listening = true; }

void forget_touch() {
  release_everything();
  touch.listening = false;
}

}  // namespace rt::web

// The page's script: control `control` (touch_control's number) went down (1) or up (0).
extern "C" EMSCRIPTEN_KEEPALIVE void skell_web_touch_control(int control, int down) {
  using namespace rt::web;
  if (!touch.listening || control < 0 || control >= touch_control_count) return;
  const auto which = static_cast<touch_control>(control);
  // A player on the controls plays as one on the keyboard does: the page stops reading pads
  // while none plays (a click on the canvas listens again).
  if (down != 0) keyboard_played();
  if (which == touch_control::pause) {
    set_pause(down != 0);
  } else {
    touch.presses.set_control(as_pad_control(which), down != 0, now_ms());
    queue_repeat(touch.presses.report_repeats(now_ms()));
  }
  wake();
}

// The page's script: the page is on a touch screen (1: its controls show) or not (0). On a touch
// screen the frame fills the space it has where whole multiples would leave much of it black.
extern "C" EMSCRIPTEN_KEEPALIVE void skell_web_touch_screen(int on) {
  rt::fill_sparse_window.store(on != 0 ? 1 : 0);
  rt::web::wake();
}
