// Game pads as keys: which control of a pad stands for which key, the stick's dead zone, and the
// auto-repeat of a held control. A platform reports a pad's controls as physical keys of their
// own (host_key_down and host_key_up, port/platform.h) with the key values chosen here, so that
// a pad reaches the key buffer, and a recording, exactly as the keyboard does.
//
// Pure decisions, no pad and no clock: the platform keeps each pad's state and asks here.
#pragma once

#include <cstdint>

namespace rt {

// The controls of a pad that give keys. The D-pad and the left stick both give the arrows; the
// stick's four directions are controls of their own, pressed and released as it crosses the
// dead zone.
enum class pad_control : int {
  a,
  b,
  back,
  start,
  dpad_up,
  dpad_down,
  dpad_left,
  dpad_right,
  stick_up,
  stick_down,
  stick_left,
  stick_right,
};
inline constexpr int pad_control_count = 12;

// Physical key numbers reserved for each pad, from the platform's first number for pads on: pad
// `slot`'s control c is first + slot * pad_physical_keys_each + c.
inline constexpr int pad_physical_keys_each = 16;
int pad_physical_key(int first_pad_key, int slot, pad_control control);

// The key value a control's press gives: A Space, B Escape, Start Enter, the D-pad and the stick
// the arrow keys; Start with Back held, or Back with Start held, Ctrl+Break (key_break); Back
// alone nothing (0).
std::int32_t pad_control_key(pad_control control, bool back_held, bool start_held);

// The stick's full travel from the middle (SDL and most pads report -32768..32767).
inline constexpr int pad_axis_travel = 32767;

// One axis of the stick after a reading of `value`: -1 (up or left), 0, +1 (down or right). It
// leaves the middle when pushed past `dead_zone_percent` of its travel, and comes back once it is
// inside three quarters of that, so that a stick resting near the edge does not press and release
// on every small tremor. A dead zone of 0 presses at any push.
int pad_axis_side(int current_side, int value, int dead_zone_percent);

// The keyboard's auto-repeat as a pad keeps it for its last pressed control: the first repeat
// half a second after the press, then one every 33 ms (thirty a second).
inline constexpr int pad_repeat_delay_ms = 500;
inline constexpr int pad_repeat_interval_ms = 33;

// How many repeats a control held for `held_ms` has given by now; one late loop turn gives one
// repeat and counts the ones it missed as given, as a keyboard's repeat does not burst.
int pad_repeats_due(std::int64_t held_ms);

// Milliseconds from now until the next repeat of a control held for `held_ms` that has given
// `repeats_given`; 0 when one is due now.
std::int64_t pad_ms_to_next_repeat(std::int64_t held_ms, int repeats_given);

// Whether a control repeats when held: every control but Back and the Back+Start chord (a
// Ctrl+Break is given once).
bool pad_control_repeats(pad_control control, std::int32_t value);

// The pads' settings, given at start-up on the window thread (the thread that later opens the
// pads): the dead zone, and the user's mapping file read after the platform's own mappings.
struct pad_options {
  int dead_zone_percent = 25;
  const char* mapping_file = nullptr;  // null: none; owned by whoever set it, kept for the run
};
void set_pad_options(const pad_options& options);
const pad_options& current_pad_options();

}  // namespace rt
