/*
 * Defines the state the frame and window threads share.
 */
#include "runtime/host/frame_slot.h"

#include <cstdlib>

#include "runtime/host/private/window_events.h"

namespace rt {

frame_slot frame_slots[3];
std::atomic<std::uint64_t> newest_frame{0};
std::atomic<std::uint64_t> frame_counter{0};
std::atomic<int> force_frame{0};

void publish_frame(std::uint64_t number) {
  // Stored before the wake-up, so the woken thread reads the new number.
  newest_frame.store(number);
  request_presentation();
}

// Frees the pixels whatever a slot's state, so neither thread may be using them.
void reset_frame_slots() {
  for (frame_slot& slot : frame_slots) {
    slot.state.store(slot_free);
    slot.frame_number.store(0);
    std::free(slot.pixels);
    slot.pixels = nullptr;
    slot.width = 0;
    slot.height = 0;
    slot.capacity = 0;
    slot.palette_picture = 0;
    slot.text_picture = 0;
  }
}

}  // namespace rt
