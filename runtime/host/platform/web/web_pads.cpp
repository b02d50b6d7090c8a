#include "runtime/host/platform/web/web_pads.h"

#include <cmath>

namespace rt {

namespace {

struct web_button {
  int index;  // in the standard layout's buttons
  pad_control control;
};

// In the order of the controls, so that Back is held by the time Start in the same reading goes
// down (Ctrl+Break).
constexpr web_button standard_buttons[] = {
    {0, pad_control::a},          {1, pad_control::b},           {8, pad_control::back},
    {9, pad_control::start},      {12, pad_control::dpad_up},    {13, pad_control::dpad_down},
    {14, pad_control::dpad_left}, {15, pad_control::dpad_right},
};

// The standard layout's left stick: axis 0 left to right, axis 1 up to down.
constexpr int stick_x_axis = 0;
constexpr int stick_y_axis = 1;

}  // namespace

bool web_pad_plays(std::string_view mapping) { return mapping == "standard"; }

int web_pad_axis_value(double axis) {
  if (std::isnan(axis)) return 0;
  if (axis <= -1.0) return -pad_axis_travel;
  if (axis >= 1.0) return pad_axis_travel;
  return static_cast<int>(std::lround(axis * pad_axis_travel));
}

void apply_web_pad_reading(pad_presses& pad, const web_pad_reading& reading, int dead_zone_percent,
                           std::uint64_t now_ms) {
  for (const web_button& button : standard_buttons) {
    const bool down = button.index < static_cast<int>(reading.buttons.size()) && reading.buttons[button.index] != 0;
    pad.set_control(button.control, down, now_ms);
  }
  const auto axis_value = [&](int axis) {
    return axis < static_cast<int>(reading.axes.size()) ? web_pad_axis_value(reading.axes[axis]) : 0;
  };
  pad.move_stick(pad_axis::x, axis_value(stick_x_axis), dead_zone_percent, now_ms);
  pad.move_stick(pad_axis::y, axis_value(stick_y_axis), dead_zone_percent, now_ms);
}

}  // namespace rt
