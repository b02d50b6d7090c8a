// One pad's controls as the keys they stand for (pad_keys.h): which controls are held and the key
// each gave, where the stick rests, and the auto-repeat of the last control pressed. A platform
// keeps one for each pad it plays, tells it what the pad's controls do, and it reports the keys
// through host_key_down and host_key_up (port/platform.h), each control as a physical key of its
// own (pad_physical_key).
//
// Window thread only, as the port's key reports are.
#pragma once

#include <cstdint>

#include "runtime/host/input/pad_keys.h"

namespace rt {

// The stick's two axes.
enum class pad_axis : int { x, y };

class pad_presses {
 public:
  // A pad that holds nothing and has no keys yet: give it one made for its slot before use.
  pad_presses() = default;
  // The pad in `slot`, whose controls are the physical keys from `first_pad_key` on.
  pad_presses(int first_pad_key, int slot) : first_pad_key_(first_pad_key), slot_(slot) {}

  // A control went down (its key is reported, and it becomes the control that repeats unless it
  // never repeats) or up (its key goes up, and its repeat ends), at `now_ms`. Telling a control's
  // state again changes nothing.
  void set_control(pad_control control, bool down, std::uint64_t now_ms);

  // The stick's `axis` read as `value` (-pad_axis_travel .. pad_axis_travel): as it crosses the
  // dead zone, or comes back inside it, its two directions go down or up.
  void move_stick(pad_axis axis, int value, int dead_zone_percent, std::uint64_t now_ms);

  // Every control held goes up, the stick's included, and nothing repeats: the pad went away.
  void release_all();

  // Reports the repeat of the held control that is due at `now_ms`, if any; the answer is the
  // milliseconds until its next one, or -1 when nothing repeats.
  int report_repeats(std::uint64_t now_ms);

  bool is_down(pad_control control) const { return down_[static_cast<int>(control)]; }

  // How many key reports (presses, repeats, releases) it has made so far: a caller that wakes the
  // host only when a key came compares it before and after.
  std::uint64_t reports_made() const { return reports_made_; }

 private:
  void press(pad_control control, std::uint64_t now_ms);
  void release(pad_control control);
  int physical_key(pad_control control) const { return pad_physical_key(first_pad_key_, slot_, control); }

  int first_pad_key_ = 0;
  int slot_ = 0;
  bool down_[pad_control_count] = {};
  std::int32_t pressed_value_[pad_control_count] = {};  // the key each held control gave
  int stick_side_[2] = {};                              // pad_axis_side's answer for x and y
  int repeating_ = -1;                                  // the control that repeats (the last pressed), -1 = none
  std::uint64_t pressed_at_ms_ = 0;
  int repeats_given_ = 0;
  std::uint64_t reports_made_ = 0;
};

}  // namespace rt
