// The page's side of the game pads, as pure rules: which of the browser's pads play and where
// their controls lie (the browser's "standard" layout, or the common layout of a pad it reports
// with no mapping), and a pad's reading told to its presses (input/pad_presses.h), so that a pad
// gives the keys the desktop's pads give.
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

// An axis of the Gamepad API (-1 .. 1) on the stick's travel (-pad_axis_travel .. pad_axis_travel);
// a value beyond either end counts as that end, and one that is no number as the middle.
int web_pad_axis_value(double axis);

// One reading of a pad: its buttons' pressed states in the Gamepad API's order, and its axes. A
// button or axis the pad lacks counts as up or in the middle.
struct web_pad_reading {
  std::span<const int> buttons;
  std::span<const double> axes;
};

// Where a pad's controls lie among its buttons and axes. A and B are buttons 0 and 1, Back and
// Start buttons 8 and 9, the left stick axes 0 and 1; the D-pad is buttons 12 to 15 (up, down,
// left, right), or a hat's two axes (left to right, then up to down), or absent.
struct web_pad_layout {
  bool plays = false;
  bool dpad_buttons = false;
  int hat_x_axis = -1;  // the hat's left-to-right axis, the next one its up-to-down; -1: no hat
};

// The layout of a pad with the Gamepad API's `mapping`, decided at its `first` reading. The
// "standard" mapping says where every control is. A pad the browser reports with no mapping at
// all (as Firefox on Linux does for many pads) plays with the common layout: the D-pad as buttons
// 12 to 15 where the pad has them, else as a hat in its last two axes where the pad has four axes
// or more and both rest in the middle at first sight (a trigger rests at an end: it is no hat).
// Any other mapping does not play.
web_pad_layout web_pad_layout_of(std::string_view mapping, const web_pad_reading& first);

// Tells `pad` the controls of `reading`, laid out as `layout`, at `now_ms`: A, B, Back, Start and
// the D-pad as held or not, and the left stick's two axes.
void apply_web_pad_reading(pad_presses& pad, const web_pad_layout& layout, const web_pad_reading& reading,
                           int dead_zone_percent, std::uint64_t now_ms);

}  // namespace rt
