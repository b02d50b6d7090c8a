// Drives the frame composer by hand, one pass at a time, with the window thread's part played by
// present(): for the composer tests that check frames pixel by pixel.
#pragma once

#include "runtime/host/frame/compose_frame.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/host/frame/layer_order.h"
#include "support/fresh_screen.h"

namespace composer_test {

// A fresh screen of `mode` with the composer and the frame slots as at start-up.
inline void fresh_composer(int mode) {
  screen_test::fresh_screen(mode);
  rt::reset_frame_slots();
  rt::reset_frame_composer();
  rt::frame_counter.store(0);
  rt::newest_frame.store(0);
  rt::force_frame.store(0);
  rt::layer_order[0].store(1);
  rt::auto_display.store(1);
}

// The window thread's part: shows the newest ready frame and frees every other slot not being
// composed. Returns the slot shown, or null when no frame was ready.
inline rt::frame_slot* present() {
  rt::frame_slot* newest = nullptr;
  for (rt::frame_slot& slot : rt::frame_slots) {
    if (slot.state.load() == rt::slot_state::ready &&
        (newest == nullptr || slot.frame_number.load() > newest->frame_number.load())) {
      newest = &slot;
    }
  }
  if (newest == nullptr) return nullptr;
  for (rt::frame_slot& slot : rt::frame_slots) {
    if (&slot != newest && slot.state.load() != rt::slot_state::being_composed) slot.state.store(rt::slot_state::free);
  }
  newest->state.store(rt::slot_state::displayed);
  return newest;
}

// The slot holding the newest frame, when that frame was just built and is waiting to be shown.
inline rt::frame_slot* newest_ready_frame() {
  for (rt::frame_slot& slot : rt::frame_slots) {
    if (slot.state.load() == rt::slot_state::ready && slot.frame_number.load() == rt::newest_frame.load()) return &slot;
  }
  return nullptr;
}

// Composes once; returns the slot of the frame built, or null when none was built.
inline rt::frame_slot* compose() {
  rt::compose_frame();
  return newest_ready_frame();
}

}  // namespace composer_test
