// Drives the frame composer by hand, one pass at a time, with the window thread's part played by
// present(): for the composer tests that check frames pixel by pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Checks what each frame built says of its changes: it counts them from the frame built before it,
// and every pixel that differs from that frame lies in its band of changed rows (the window
// brings its copy of that frame up to date by those rows alone).
class band_check {
 public:
  // Takes the frames built, in order: "" when the frame's band holds, else what is wrong.
  std::string next(const rt::frame_slot& frame) {
    std::string wrong;
    const bool same_size = frame.width == width_ && frame.height == height_;
    if (frame.changes_since != 0 && frame.changes_since != number_) {
      wrong = "the changes count from frame " + std::to_string(frame.changes_since) + ", not from the last built, " +
              std::to_string(number_);
    } else if (frame.changes_since != 0 && same_size) {
      for (int row = 0; row < frame.height && wrong.empty(); ++row) {
        if (row >= frame.changed_top && row <= frame.changed_bottom) continue;
        const std::uint32_t* now = frame.pixels + static_cast<std::size_t>(row) * frame.width;
        for (int x = 0; x < frame.width; ++x) {
          if (now[x] != pixels_[static_cast<std::size_t>(row) * frame.width + x]) {
            wrong = "row " + std::to_string(row) + " changed outside the band " + std::to_string(frame.changed_top) +
                    ".." + std::to_string(frame.changed_bottom);
            break;
          }
        }
      }
    }
    number_ = frame.frame_number.load();
    width_ = frame.width;
    height_ = frame.height;
    pixels_.assign(frame.pixels, frame.pixels + static_cast<std::size_t>(frame.width) * frame.height);
    return wrong;
  }

 private:
  std::uint64_t number_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace composer_test
