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
#include "runtime/host/platform/web/private/page.h"
#include "runtime/host/platform/web/web_pads.h"
#include "runtime/host/port/platform.h"

namespace rt::web {

namespace {

static_assert(web_first_pad_key + web_pad_slots * pad_physical_keys_each <= platform_physical_keys,
              "every pad's keys are physical keys of the port");

constexpr double poll_interval_ms = 16;

struct web_pad_slot {
  long index = -1;        // the pad's place in navigator.getGamepads(); -1: the slot is free
  web_pad_layout layout;  // decided at the reading that gave the pad this slot
  pad_presses presses;
};

// The pads played now and the reading's own state. Window thread only.
struct web_pad_state {
  web_pad_slot slots[web_pad_slots];
  bool listening = false;           // from listen_to_pads to forget_pads
  bool poll_queued = false;         // a reading waits on the browser's timer
  EmscriptenGamepadEvent status{};  // a pad's reading, too large for the stack of every call
};

web_pad_state pads;

std::uint64_t now_ms() { return static_cast<std::uint64_t>(emscripten_get_now()); }

std::uint64_t reports_made() {
  std::uint64_t made = 0;
  for (const web_pad_slot& slot : pads.slots) made += slot.presses.reports_made();
  return made;
}

web_pad_slot* slot_of(long index) {
  for (web_pad_slot& slot : pads.slots) {
    if (slot.index == index) return &slot;
  }
  return nullptr;
}

web_pad_slot* free_slot(long index, const web_pad_layout& layout) {
  for (int i = 0; i < web_pad_slots; ++i) {
    web_pad_slot& slot = pads.slots[i];
    if (slot.index >= 0) continue;
    slot.index = index;
    slot.layout = layout;
    slot.presses = pad_presses(web_first_pad_key, i);
    return &slot;
  }
  return nullptr;
}

void let_go(web_pad_slot& slot) {
  slot.presses.release_all();
  slot.index = -1;
}

// Reads every pad and tells the played ones' controls; a pad no longer there lets go. The answer
// is the milliseconds until the next auto-repeat (-1: none), and `any` whether a pad that plays
// is connected, in a slot or waiting for one.
int read_pads(bool& any) {
  any = false;
  bool seen[web_pad_slots] = {};
  if (emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) {
    const int count = emscripten_get_num_gamepads();
    const int dead_zone = current_pad_options().dead_zone_percent;
    for (int index = 0; index < count; ++index) {
      EmscriptenGamepadEvent& status = pads.status;
      if (emscripten_get_gamepad_status(index, &status) != EMSCRIPTEN_RESULT_SUCCESS || !status.connected) continue;
      const web_pad_reading reading{
          std::span<const int>(status.digitalButton, static_cast<std::size_t>(std::clamp(status.numButtons, 0, 64))),
          std::span<const double>(status.axis, static_cast<std::size_t>(std::clamp(status.numAxes, 0, 64)))};
      web_pad_slot* slot = slot_of(index);
      if (slot == nullptr) {
        const web_pad_layout layout = web_pad_layout_of(status.mapping, reading);
        if (!layout.plays) continue;
        slot = free_slot(index, layout);
      }
      any = true;
      if (slot == nullptr) continue;  // every slot taken: it waits
      seen[slot - pads.slots] = true;
      apply_web_pad_reading(slot->presses, slot->layout, reading, dead_zone, now_ms());
    }
  }
  int wait_ms = -1;
  for (int i = 0; i < web_pad_slots; ++i) {
    web_pad_slot& slot = pads.slots[i];
    if (slot.index < 0) continue;
    if (!seen[i]) {
      let_go(slot);
      continue;
    }
    const int next = slot.presses.report_repeats(now_ms());
    if (next >= 0 && (wait_ms < 0 || next < wait_ms)) wait_ms = next;
  }
  return wait_ms;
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
  const std::uint64_t made = reports_made();
  bool any = false;
  const int repeat_ms = read_pads(any);
  if (reports_made() != made) wake();
  if (any) queue_poll(repeat_ms >= 0 ? std::clamp<double>(repeat_ms, 1, poll_interval_ms) : poll_interval_ms);
}

EM_BOOL on_connected(int, const EmscriptenGamepadEvent*, void*) {
  queue_poll(0);
  return EM_FALSE;
}

EM_BOOL on_disconnected(int, const EmscriptenGamepadEvent* event, void*) {
  web_pad_slot* slot = slot_of(event->index);
  if (slot != nullptr) {
    let_go(*slot);
    wake();
  }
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
  if (!pads.listening) return;
  for (const web_pad_slot& slot : pads.slots) {
    if (slot.index >= 0) return;  // a pad plays beside the keyboard
  }
  forget_pads();
}

void forget_pads() {
  emscripten_set_gamepadconnected_callback(nullptr, EM_FALSE, nullptr);
  emscripten_set_gamepaddisconnected_callback(nullptr, EM_FALSE, nullptr);
  for (web_pad_slot& slot : pads.slots) {
    if (slot.index >= 0) let_go(slot);
  }
  pads.listening = false;
}

}  // namespace rt::web
