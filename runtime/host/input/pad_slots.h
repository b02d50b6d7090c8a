// The pads a platform plays at once, one slot each: a pad is found by the platform's own name for
// it, takes the first free slot when it comes (its controls then the physical keys of that slot,
// pad_presses.h), lets go of every key it held when it goes, and the held controls of all of them
// repeat. Every platform's pads use this one table.
//
// Window thread only, as the port's key reports are.
#pragma once

#include <cstdint>

#include "runtime/host/input/pad_presses.h"

namespace rt {

// The first physical key of the pads on every platform: a platform numbers its own keys below it.
inline constexpr int first_pad_key = 512;
// The pads played at once; a further one waits until one of these goes.
inline constexpr int pad_slot_count = 4;

class pad_slot_table {
 public:
  // The platform's name for a pad (SDL's instance id, the browser's index of it): not negative.
  using pad_id = std::int64_t;

  // The presses of the pad `id` plays with; null when it has no slot.
  pad_presses* find(pad_id id);
  // Gives the pad `id` the first free slot, holding nothing; null when every slot is taken.
  pad_presses* take_free(pad_id id);
  // The pad `id` went: every key it held goes up and its slot is free. False when it had none.
  bool let_go(pad_id id);
  // Lets go of every pad.
  void let_go_all() {
    let_go_unless([](pad_id) { return false; });
  }
  // Lets go of every pad for which `keep(id)` is false.
  template <class Keep>
  void let_go_unless(Keep keep) {
    for (slot& s : slots_) {
      if (s.id >= 0 && !keep(s.id)) free(s);
    }
  }
  // Calls `visit(id)` for every pad that has a slot.
  template <class Visit>
  void for_each_pad(Visit visit) const {
    for (const slot& s : slots_) {
      if (s.id >= 0) visit(s.id);
    }
  }
  bool any() const;

  // Reports the repeats due at `now_ms` of every pad; the answer is the milliseconds until the
  // earliest next one, or -1 when nothing repeats.
  int report_repeats(std::uint64_t now_ms);
  // The key reports all pads have made so far (pad_presses::reports_made), through their slots'
  // whole lives.
  std::uint64_t reports_made() const;

 private:
  struct slot {
    pad_id id = -1;  // -1: free
    pad_presses presses;
  };
  void free(slot& s);

  slot slots_[pad_slot_count];
  std::uint64_t reports_of_gone_pads_ = 0;
};

}  // namespace rt
