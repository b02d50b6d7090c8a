/*
 * Turns gamepad controls and stick positions into key values and times their repeats. Apart from
 * the stored options nothing is remembered here: the caller keeps the stick's side, the held time
 * and the repeats given.
 */
#include "runtime/host/input/pad_keys.h"

#include "runtime/host/input/key_table.h"

namespace rt {

namespace {

// Start-up and the window thread only: the same thread.
pad_options options_given;

}  // namespace

int pad_physical_key(int first_pad_key, int slot, pad_control control) {
  return first_pad_key + slot * pad_physical_keys_each + static_cast<int>(control);
}

std::int32_t pad_control_key(pad_control control, bool back_held, bool start_held) {
  switch (control) {
    case pad_control::a: return 32;
    case pad_control::b: return 27;
    // Back and Start together give Break, whichever goes down second; Back alone gives no key.
    case pad_control::start: return back_held ? key_break : 13;
    case pad_control::back: return start_held ? key_break : 0;
    case pad_control::dpad_up:
    case pad_control::stick_up: return key_up;
    case pad_control::dpad_down:
    case pad_control::stick_down: return key_down;
    case pad_control::dpad_left:
    case pad_control::stick_left: return key_left;
    case pad_control::dpad_right:
    case pad_control::stick_right: return key_right;
  }
  return 0;
}

int pad_axis_side(int current_side, int value, int dead_zone_percent) {
  const int pushed = static_cast<int>(static_cast<long>(pad_axis_travel) * dead_zone_percent / 100);
  const int held = pushed * 3 / 4;
  // A side once taken lasts until the value falls to three quarters of the threshold, so a stick
  // hovering there does not flicker: with pushed 8000, 7000 keeps a side but cannot start one.
  if (current_side > 0 && value > held) return 1;
  if (current_side < 0 && value < -held) return -1;
  if (value > pushed) return 1;
  if (value < -pushed) return -1;
  return 0;
}

int pad_repeats_due(std::int64_t held_ms) {
  if (held_ms < pad_repeat_delay_ms) return 0;
  // Total since the press, not since the last call; the first falls due exactly at the delay,
  // hence the 1.
  return static_cast<int>((held_ms - pad_repeat_delay_ms) / pad_repeat_interval_ms) + 1;
}

std::int64_t pad_ms_to_next_repeat(std::int64_t held_ms, int repeats_given) {
  const std::int64_t next = pad_repeat_delay_ms + std::int64_t{repeats_given} * pad_repeat_interval_ms;
  // An overdue repeat gives 0, never a negative wait.
  return next > held_ms ? next - held_ms : 0;
}

bool pad_control_repeats(pad_control control, std::int32_t value) {
  return control != pad_control::back && value != key_break && value != 0;
}

void set_pad_options(const pad_options& options) { options_given = options; }

const pad_options& current_pad_options() { return options_given; }

}  // namespace rt
