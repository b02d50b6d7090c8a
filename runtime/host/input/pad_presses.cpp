/*
 * Turns the state changes of one pad's controls into key reports to the host. Buttons and stick
 * readings both end in press and release, which ignore a state already held, so a key-up is
 * reported only after its key-down. A press also restarts the single repeat timer, which
 * report_repeats reads against the same clock.
 */
#include "runtime/host/input/pad_presses.h"

#include "runtime/host/port/platform.h"

namespace rt {

void pad_presses::press(pad_control control, std::uint64_t now_ms) {
  const int c = static_cast<int>(control);
  if (down_[c]) return;
  // The value is settled at the press and kept, so letting go of Back or Start later does not
  // change what the repeats send.
  const std::int32_t value = pad_control_key(control, is_down(pad_control::back), is_down(pad_control::start));
  down_[c] = true;
  pressed_value_[c] = value;
  host_key_down(physical_key(control), value, false);
  ++reports_made_;
  // A control that does not repeat still ends the repeat of the one held before it.
  repeating_ = pad_control_repeats(control, value) ? c : -1;
  pressed_at_ms_ = now_ms;
  repeats_given_ = 0;
}

void pad_presses::release(pad_control control) {
  const int c = static_cast<int>(control);
  if (!down_[c]) return;
  down_[c] = false;
  host_key_up(physical_key(control));
  ++reports_made_;
  if (repeating_ == c) repeating_ = -1;
}

void pad_presses::set_control(pad_control control, bool down, std::uint64_t now_ms) {
  if (down) {
    press(control, now_ms);
  } else {
    release(control);
  }
}

void pad_presses::move_stick(pad_axis axis, int value, int dead_zone_percent, std::uint64_t now_ms) {
  const bool horizontal = axis == pad_axis::x;
  int& side = stick_side_[static_cast<int>(axis)];
  const int next = pad_axis_side(side, value, dead_zone_percent);
  if (next == side) return;
  side = next;
  const pad_control low = horizontal ? pad_control::stick_left : pad_control::stick_up;
  const pad_control high = horizontal ? pad_control::stick_right : pad_control::stick_down;
  // Both directions are told, and the one whose state is unchanged is ignored. From right straight
  // to left, stick_left is pressed first; releasing stick_right then leaves the new repeat alone,
  // since repeating_ no longer names it.
  set_control(low, next < 0, now_ms);
  set_control(high, next > 0, now_ms);
}

void pad_presses::release_all() {
  for (int c = 0; c < pad_control_count; ++c) release(static_cast<pad_control>(c));
  // With an old side left here, the next push the same way would look unchanged and press nothing.
  stick_side_[0] = stick_side_[1] = 0;
  repeating_ = -1;
}

int pad_presses::report_repeats(std::uint64_t now_ms) {
  if (repeating_ < 0) return -1;
  const std::int64_t held_ms = static_cast<std::int64_t>(now_ms - pressed_at_ms_);
  const int due = pad_repeats_due(held_ms);
  if (due > repeats_given_) {
    host_key_down(physical_key(static_cast<pad_control>(repeating_)), pressed_value_[repeating_], true);
    ++reports_made_;
    // Takes over the whole count, not one more: with repeats at 500, 533, 566 and 599 ms, a first
    // call at 600 ms sends one report and notes four.
    repeats_given_ = due;
  }
  return static_cast<int>(pad_ms_to_next_repeat(held_ms, repeats_given_));
}

}  // namespace rt
