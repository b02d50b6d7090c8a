// The browser's game pads (its Gamepad API, through html5.h) as keys, with the desktop's mapping
// (web_pads.h). The Gamepad API tells a pad's coming and going as events but its buttons and axes
// only when asked: while a pad is connected, the page's main thread (the window thread) reads the
// pads about every 16 ms, and stops once none is left, so that a page without pads never wakes
// for them. A pad that goes lets go of the keys it held.
//
// While a page listens for pads the browser itself reads the machine's pads every few
// milliseconds, which costs a page played on the keyboard more than the game's own waiting. So
// the page listens from its start, for a player who picks up a pad first, and stops at the first
// key typed while no pad plays; a click on the canvas has it listen again (and finds a pad the
// browser already knows at once).
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "runtime/host/input/pad_keys.h"
#include "runtime/host/input/pad_presses.h"
#include "runtime/host/input/pad_slots.h"
#include "runtime/host/platform/web/private/page.h"
#include "runtime/host/platform/web/web_pads.h"
#include "runtime/host/port/platform.h"

namespace rt::web {

namespace {

static_assert(first_pad_key + pad_slot_count * pad_physical_keys_each <= platform_physical_keys,
              "every pad's keys are physical keys of the port");

constexpr double poll_interval_ms = 16;

// The pads played now (named by their place in navigator.getGamepads()) and the reading's own
// state. Window thread only.
// The layout a pad plays with, decided at the reading that gave it its slot.
struct pad_layout_of_slot {
  long index = -1;  // the pad's place; -1: unused
  web_pad_layout layout;
};

struct web_pad_state {
  pad_slot_table slots;
  pad_layout_of_slot layouts[pad_slot_count];  // one for each pad in a slot
  bool listening = false;                      // from listen_to_pads to forget_pads
  bool poll_queued = false;                    // a reading waits on the browser's timer
  EmscriptenGamepadEvent status{};             // a pad's reading, too large for the stack of every call
};

web_pad_state pads;

std::uint64_t now_ms() { return static_cast<std::uint64_t>(emscripten_get_now()); }

// The layout of the pad at `index`, which has a slot.
const web_pad_layout& layout_of(long index) {
  for (const pad_layout_of_slot& kept : pads.layouts) {
    if (kept.index == index) return kept.layout;
  }
  static const web_pad_layout none{};
  return none;
}

// Keeps the layout of the pad at `index`, which has just taken a slot, in place of one whose pad
// has none any more (there are as many layouts as slots).
void keep_layout(long index, const web_pad_layout& layout) {
  pad_layout_of_slot* place = nullptr;
  for (pad_layout_of_slot& kept : pads.layouts) {
    if (kept.index == index) {
      place = &kept;
      break;
    }
    if (place == nullptr && (kept.index < 0 || pads.slots.find(kept.index) == nullptr)) place = &kept;
  }
  if (place != nullptr) *place = {index, layout};
}

// Reads every pad and tells the played ones' controls; a pad no longer there lets go. The answer
// is the milliseconds until the next auto-repeat (-1: none), and `any` whether a pad that plays
// is connected, in a slot or waiting for one.
int read_pads(bool& any) {
  any = false;
  long seen[pad_slot_count];
  int seen_count = 0;
  if (emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) {
    const int count = emscripten_get_num_gamepads();
    const int dead_zone = current_pad_options().dead_zone_percent;
    for (int index = 0; index < count; ++index) {
      EmscriptenGamepadEvent& status = pads.status;
      if (emscripten_get_gamepad_status(index, &status) != EMSCRIPTEN_RESULT_SUCCESS || !status.connected) continue;
      const web_pad_reading reading{
          std::span<const int>(status.digitalButton, static_cast<std::size_t>(std::clamp(status.numButtons, 0, 64))),
          std::span<const double>(status.axis, static_cast<std::size_t>(std::clamp(status.numAxes, 0, 64)))};
      pad_presses* presses = pads.slots.find(index);
      if (presses == nullptr) {
        const web_pad_layout layout = web_pad_layout_of(status.mapping, reading);
        if (!layout.plays) continue;
        any = true;
        presses = pads.slots.take_free(index);
        if (presses == nullptr) continue;  // every slot taken: it waits
        keep_layout(index, layout);
      }
      any = true;
      seen[seen_count++] = index;
      apply_web_pad_reading(*presses, layout_of(index), reading, dead_zone, now_ms());
    }
  }
  pads.slots.let_go_unless(
      [&](pad_slot_table::pad_id id) { return std::find(seen, seen + seen_count, id) != seen + seen_count; });
  return pads.slots.report_repeats(now_ms());
}

void poll_pads(void*);

void queue_poll(double delay_ms) {
  if (pads.poll_queued) return;
  pads.poll_queued = true;
  emscripten_set_timeout(poll_pads, delay_ms, nullptr);
}

// A queued reading is never taken back: once the pads are forgotten it finds nothing to do.
void poll_pads(void*) {
  pads.poll_queued = false;
  if (!pads.listening) return;
  const std::uint64_t made = pads.slots.reports_made();
  bool any = false;
  const int repeat_ms = read_pads(any);
  if (pads.slots.reports_made() != made) wake();
  if (any) queue_poll(repeat_ms >= 0 ? std::clamp<double>(repeat_ms, 1, poll_interval_ms) : poll_interval_ms);
}

EM_BOOL on_connected(int, const EmscriptenGamepadEvent*, void*) {
  queue_poll(0);
  return EM_FALSE;
}

EM_BOOL on_disconnected(int, const EmscriptenGamepadEvent* event, void*) {
  if (pads.slots.let_go(event->index)) wake();
  queue_poll(0);  // a pad that waited for a slot may take this one
  return EM_FALSE;
}

}  // namespace

void listen_to_pads() {
  if (pads.listening) return;
  pads.listening = true;
  emscripten_set_gamepadconnected_callback(nullptr, EM_FALSE, on_connected);
  emscripten_set_gamepaddisconnected_callback(nullptr, EM_FALSE, on_disconnected);
  queue_poll(0);  // pads the browser knew before the page listened
}

void keyboard_played() {
  if (!pads.listening || pads.slots.any()) return;  // a pad plays beside the keyboard
  forget_pads();
}

void forget_pads() {
  emscripten_set_gamepadconnected_callback(nullptr, EM_FALSE, nullptr);
  emscripten_set_gamepaddisconnected_callback(nullptr, EM_FALSE, nullptr);
  pads.slots.let_go_all();
  pads.listening = false;
}

}  // namespace rt::web
