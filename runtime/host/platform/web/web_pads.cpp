/*
 * Translates Gamepad API readings into held controls and stick positions on a pad_presses. A
 * layout is chosen from the pad's mapping and first reading, then handed in with each reading to
 * be applied. Nothing is remembered here: the layout belongs to the caller, and what was pressed
 * before is the business of the pad_presses.
 */
#include "runtime/host/platform/web/web_pads.h"

#include <cmath>

namespace rt {

namespace {

struct web_button {
  int index;  // among the pad's buttons
  pad_control control;
};

// In the order of the controls, so that Back is held by the time Start in the same reading goes
// down (Ctrl+Break).
constexpr web_button face_buttons[] = {
    {0, pad_control::a},
    {1, pad_control::b},
    {8, pad_control::back},
    {9, pad_control::start},
};
constexpr web_button dpad_buttons[] = {
    {12, pad_control::dpad_up},
    {13, pad_control::dpad_down},
    {14, pad_control::dpad_left},
    {15, pad_control::dpad_right},
};
// One more than 15, the highest index in dpad_buttons, so a pad with this many buttons has all
// four.
constexpr std::size_t buttons_with_dpad = 16;

// The left stick: axis 0 left to right, axis 1 up to down.
constexpr int stick_x_axis = 0;
constexpr int stick_y_axis = 1;
// A hat's axis counts as pushed past half its travel (a hat reads -1, 0 or 1).
constexpr double hat_pushed = 0.5;
// With four axes the last two are 2 and 3, so a hat cannot overlap the stick's axes 0 and 1.
constexpr std::size_t axes_with_hat = 4;

// Only the upper bound is checked: the indices come from the tables above and are not negative.
bool button_down(const web_pad_reading& reading, int index) {
  return index < static_cast<int>(reading.buttons.size()) && reading.buttons[index] != 0;
}

double axis_at(const web_pad_reading& reading, int index) {
  if (index < 0 || index >= static_cast<int>(reading.axes.size())) return 0;
  return reading.axes[index];
}

}  // namespace

// NaN is tested first because it fails both range comparisons and would reach lround, which has no
// defined result for it.
int web_pad_axis_value(double axis) {
  if (std::isnan(axis)) return 0;
  if (axis <= -1.0) return -pad_axis_travel;
  if (axis >= 1.0) return pad_axis_travel;
  return static_cast<int>(std::lround(axis * pad_axis_travel));
}

web_pad_layout web_pad_layout_of(std::string_view mapping, const web_pad_reading& first) {
  if (mapping == "standard") return {.plays = true, .dpad_buttons = true};
  if (!mapping.empty()) return {};
  web_pad_layout layout{.plays = true};
  // Buttons win over a hat: a pad with 16 buttons and four axes never has its axes examined.
  if (first.buttons.size() >= buttons_with_dpad) {
    layout.dpad_buttons = true;
  } else if (first.axes.size() >= axes_with_hat) {
    // With six axes this is 4, and axes 4 and 5 must both read exactly 0. Otherwise hat_x_axis
    // stays -1 and the pad plays without a D-pad.
    const int hat_x = static_cast<int>(first.axes.size()) - 2;
    if (axis_at(first, hat_x) == 0 && axis_at(first, hat_x + 1) == 0) layout.hat_x_axis = hat_x;
  }
  return layout;
}

void apply_web_pad_reading(pad_presses& pad, const web_pad_layout& layout, const web_pad_reading& reading,
                           int dead_zone_percent, std::uint64_t now_ms) {
  // Each control is told its state at every reading, up as well as down, so a release needs no
  // separate handling.
  for (const web_button& button : face_buttons)
    pad.set_control(button.control, button_down(reading, button.index), now_ms);
  if (layout.dpad_buttons) {
    for (const web_button& button : dpad_buttons) {
      pad.set_control(button.control, button_down(reading, button.index), now_ms);
    }
  } else if (layout.hat_x_axis >= 0) {
    // The two axes are judged separately, so a diagonal holds two directions: x -1 with y -1 is
    // left and up. A reading of 0 releases both directions of its axis.
    const double x = axis_at(reading, layout.hat_x_axis);
    const double y = axis_at(reading, layout.hat_x_axis + 1);
    pad.set_control(pad_control::dpad_up, y <= -hat_pushed, now_ms);
    pad.set_control(pad_control::dpad_down, y >= hat_pushed, now_ms);
    pad.set_control(pad_control::dpad_left, x <= -hat_pushed, now_ms);
    pad.set_control(pad_control::dpad_right, x >= hat_pushed, now_ms);
  }
  pad.move_stick(pad_axis::x, web_pad_axis_value(axis_at(reading, stick_x_axis)), dead_zone_percent, now_ms);
  pad.move_stick(pad_axis::y, web_pad_axis_value(axis_at(reading, stick_y_axis)), dead_zone_percent, now_ms);
}

}  // namespace rt
