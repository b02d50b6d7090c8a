// The page's side of the game pads, as pure rules: which of the browser's pads play (those it
// maps to its "standard" layout), which of their buttons and axes are which of a pad's controls,
// and a pad's reading told to its presses (input/pad_presses.h), so that a pad gives the keys the
// desktop's pads give.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/host/input/pad_presses.h"
#include "runtime/host/input/pad_slots.h"

namespace rt {

// The first physical key of the pads (the pads' table's, input/pad_slots.h): the page's keys lie
// below it (web_keys.h).
inline constexpr int web_first_pad_key = first_pad_key;

// Whether a pad with the Gamepad API's `mapping` plays: the "standard" layout alone says where A,
// B, Back, Start, the D-pad and the left stick are.
bool web_pad_plays(std::string_view mapping);

// An axis of the Gamepad API (-1 .. 1) on the stick's travel (-pad_axis_travel .. pad_axis_travel);
// a value beyond either end counts as that end, and one that is no number as the middle.
int web_pad_axis_value(double axis);

// One reading of a standard pad: its buttons' pressed states in the Gamepad API's order, and its
// axes. A button or axis the pad lacks counts as up or in the middle.
struct web_pad_reading {
  std::span<const int> buttons;
  std::span<const double> axes;
};

// Tells `pad` the controls of `reading` at `now_ms`: A, B, Back, Start and the D-pad as held or
// not, and the left stick's two axes.
void apply_web_pad_reading(pad_presses& pad, const web_pad_reading& reading, int dead_zone_percent,
                           std::uint64_t now_ms);

}  // namespace rt
