/*
 * Seats pads in a fixed array of slots and adds up their repeats and reports. A negative id marks
 * a free slot, so lookups refuse negative ids before they search. take_free does not check for a
 * pad already seated; a second call with its id would use a second slot.
 */
#include "runtime/host/input/pad_slots.h"

namespace rt {

pad_presses* pad_slot_table::find(pad_id id) {
  if (id < 0) return nullptr;
  for (slot& s : slots_) {
    if (s.id == id) return &s.presses;
  }
  return nullptr;
}

pad_presses* pad_slot_table::take_free(pad_id id) {
  if (id < 0) return nullptr;
  for (int index = 0; index < pad_slot_count; ++index) {
    slot& s = slots_[index];
    if (s.id >= 0) continue;
    s.id = id;
    s.presses = pad_presses(first_pad_key, index);
    return &s.presses;
  }
  return nullptr;
}

bool pad_slot_table::let_go(pad_id id) {
  if (id < 0) return false;
  for (slot& s : slots_) {
    if (s.id != id) continue;
    free(s);
    return true;
  }
  return false;
}

bool pad_slot_table::any() const {
  for (const slot& s : slots_) {
    if (s.id >= 0) return true;
  }
  return false;
}

int pad_slot_table::report_repeats(std::uint64_t now_ms) {
  int wait_ms = -1;
  for (slot& s : slots_) {
    if (s.id < 0) continue;
    const int next = s.presses.report_repeats(now_ms);
    // -1 means no repeat and must not win the minimum: answers of -1, 20 and 5 give 5.
    if (next >= 0 && (wait_ms < 0 || next < wait_ms)) wait_ms = next;
  }
  return wait_ms;
}

std::uint64_t pad_slot_table::reports_made() const {
  std::uint64_t made = reports_of_gone_pads_;
  for (const slot& s : slots_) made += s.presses.reports_made();
  return made;
}

void pad_slot_table::free(slot& s) {
  // The key-ups must come first, as they raise the count saved next; clearing the slot then zeroes
  // its own count without lowering the total.
  s.presses.release_all();
  reports_of_gone_pads_ += s.presses.reports_made();
  s = {};
}

}  // namespace rt
