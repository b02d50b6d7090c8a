// The page's pad rules: pads of the standard layout and pads with no mapping play, the latter with
// the common layout; the buttons and left stick give the desktop's keys; an axis of the Gamepad
// API lands on the stick's travel; a reading that lacks buttons or axes lets go of what they held.
#include "runtime/host/platform/web/web_pads.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/input/keyboard_fixture.h"
#include "runtime/base/flags.h"
#include "runtime/host/input/key_table.h"
#include "runtime/host/input/keyboard.h"

namespace {

class WebPads : public keyboard_fixture {
 protected:
  // A standard pad's reading with button `pressed` (-1: none) down and the stick at `x`, `y`.
  void read(int pressed, double x = 0, double y = 0, std::uint64_t now_ms = 0) {
    buttons_.fill(0);
    if (pressed >= 0) buttons_[static_cast<std::size_t>(pressed)] = 1;
    axes_ = {x, y, 0, 0};
    rt::apply_web_pad_reading(pad_, standard_, {buttons_, axes_}, 25, now_ms);
  }

  const rt::web_pad_layout standard_ = rt::web_pad_layout_of("standard", {});

  std::array<int, 17> buttons_{};  // the standard layout's 17 buttons
  std::array<double, 4> axes_{};
  rt::pad_presses pad_{rt::web_first_pad_key, 0};
};

std::string extended(std::int32_t key) { return "0+" + std::to_string(key / 256); }

// Which pads play and where their D-pad lies, decided at a pad's first reading: its mapping, how
// many buttons and axes it has, and the axes' values then.
TEST(WebPadRules, TheLayoutFollowsTheMappingAndThePadsFirstReading) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    const char* mapping;
    std::size_t buttons;
    std::vector<double> axes;
    bool plays, dpad_buttons;
    int hat_x_axis;
  } cases[] = {
      {"standard", "standard", 17, {0, 0, 0, 0}, true, true, -1},
      {"standard, with fewer buttons than the layout's", "standard", 4, {0, 0}, true, true, -1},
      {"no mapping, 16 buttons: the D-pad as buttons", "", 16, {0, 0, 0, 0}, true, true, -1},
      {"no mapping, 11 buttons, 8 axes, triggers at -1: the hat in the last two",
       "",
       11,
       {0, 0, -1, 0, 0, -1, 0, 0},
       true,
       false,
       6},
      {"no mapping, four axes: the hat in 2 and 3", "", 10, {0.01, -0.02, 0, 0}, true, false, 2},
      {"no mapping, a trigger last: no hat", "", 11, {0, 0, -1, 0, 0, -1}, true, false, -1},
      {"no mapping, a hat held at first sight: no hat", "", 11, {0, 0, 0, 0, 0, 1}, true, false, -1},
      {"no mapping, a last axis that is no number: no hat", "", 11, {0, 0, 0, nan}, true, false, -1},
      {"no mapping, two axes: the stick alone", "", 10, {0, 0}, true, false, -1},
      {"no mapping, 15 buttons, three axes", "", 15, {0, 0, 0}, true, false, -1},
      {"xr-standard", "xr-standard", 17, {0, 0, 0, 0}, false, false, -1},
      {"Standard", "Standard", 17, {0, 0, 0, 0}, false, false, -1},
      {"standard with a space", "standard ", 17, {0, 0, 0, 0}, false, false, -1},
  };
  for (const auto& c : cases) {
    const std::vector<int> buttons(c.buttons, 0);
    const rt::web_pad_layout layout = rt::web_pad_layout_of(c.mapping, {buttons, c.axes});
    EXPECT_EQ(layout.plays, c.plays) << c.what;
    EXPECT_EQ(layout.dpad_buttons, c.dpad_buttons) << c.what;
    EXPECT_EQ(layout.hat_x_axis, c.hat_x_axis) << c.what;
  }
}

TEST(WebPadRules, AnAxisLandsOnTheSticksTravel) {
  const struct {
    double axis;
    int value;
  } cases[] = {
      {0.0, 0},       {1.0, 32767},   {-1.0, -32767},
      {0.5, 16384},    // 16383.5, rounded
      {-0.25, -8192},  // -8191.75
      {1.5, 32767},   {-7.0, -32767}, {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::web_pad_axis_value(c.axis), c.value) << c.axis;
  // Past 25 per cent of the travel is past the default dead zone, as on the desktop.
  EXPECT_EQ(rt::pad_axis_side(0, rt::web_pad_axis_value(0.26), 25), 1);
  EXPECT_EQ(rt::pad_axis_side(0, rt::web_pad_axis_value(0.24), 25), 0);
}

TEST_F(WebPads, TheStandardButtonsGiveTheDesktopsKeys) {
  const struct {
    int button;
    std::vector<std::string> keys;
    std::int32_t held;
  } cases[] = {
      {0, {" "}, 32},
      {1, {"\x1b"}, 27},
      {9, {"\r"}, 13},
      {12, {extended(rt::key_up)}, rt::key_up},
      {13, {extended(rt::key_down)}, rt::key_down},
      {14, {extended(rt::key_left)}, rt::key_left},
      {15, {extended(rt::key_right)}, rt::key_right},
      {2, {}, 0},   // X
      {3, {}, 0},   // Y
      {4, {}, 0},   // a shoulder button
      {8, {}, 0},   // Back alone
      {16, {}, 0},  // the pad's own centre button
  };
  for (const auto& c : cases) {
    read(c.button);
    read(c.button);  // still held in the next reading: no second key
    EXPECT_EQ(buffered(), c.keys) << "button " << c.button;
    if (c.held != 0) {
      EXPECT_EQ(rt::is_key_down(c.held), 1) << "button " << c.button;
    }
    read(-1);
    if (c.held != 0) {
      EXPECT_EQ(rt::is_key_down(c.held), 0) << "button " << c.button;
    }
    EXPECT_TRUE(buffered().empty()) << "button " << c.button;
  }
}

TEST_F(WebPads, BackAndStartInOneReadingAreCtrlBreak) {
  buttons_.fill(0);
  buttons_[8] = buttons_[9] = 1;
  rt::apply_web_pad_reading(pad_, standard_, {buttons_, axes_}, 25, 0);
  EXPECT_EQ(rt::exit_requested.load(), 1);
  EXPECT_TRUE(buffered().empty());  // no Enter
}

TEST_F(WebPads, TheLeftStickIsTheArrowsPastTheDeadZone) {
  const struct {
    const char* what;
    double x, y;
    std::vector<std::string> keys;
    int left, right, up, down;  // held afterwards
  } steps[] = {
      {"inside the dead zone", 0.2, -0.2, {}, 0, 0, 0, 0},
      {"left", -0.6, 0, {extended(rt::key_left)}, 1, 0, 0, 0},
      {"left and down", -0.6, 0.9, {extended(rt::key_down)}, 1, 0, 0, 1},
      {"back a little, beyond three quarters of the dead zone", -0.2, 0.2, {}, 1, 0, 0, 1},
      {"right and up", 1.0, -1.0, {extended(rt::key_right), extended(rt::key_up)}, 0, 1, 1, 0},
      {"the middle", 0, 0, {}, 0, 0, 0, 0},
  };
  for (const auto& s : steps) {
    read(-1, s.x, s.y);
    EXPECT_EQ(buffered(), s.keys) << s.what;
    EXPECT_EQ(rt::is_key_down(rt::key_left), s.left) << s.what;
    EXPECT_EQ(rt::is_key_down(rt::key_right), s.right) << s.what;
    EXPECT_EQ(rt::is_key_down(rt::key_up), s.up) << s.what;
    EXPECT_EQ(rt::is_key_down(rt::key_down), s.down) << s.what;
  }
}

TEST_F(WebPads, AReadingWithoutTheButtonsOrAxesLetsGoOfWhatTheyHeld) {
  read(12, -1.0, 0);
  EXPECT_EQ(rt::is_key_down(rt::key_up), 1);
  EXPECT_EQ(rt::is_key_down(rt::key_left), 1);
  rt::apply_web_pad_reading(pad_, standard_, {}, 25, 0);
  EXPECT_EQ(rt::is_key_down(rt::key_up), 0);
  EXPECT_EQ(rt::is_key_down(rt::key_left), 0);
}

// A pad with no mapping, as Firefox on Linux reports a common generic pad: 12 buttons (four face
// buttons, four shoulders, Select 8, Start 9, the sticks' clicks) and 6 axes (the left stick, the
// right stick, the hat). A, B and Start give Space, Escape and Enter, the hat and the left stick
// the arrows, the right stick nothing.
TEST_F(WebPads, APadWithNoMappingPlaysWithTheCommonLayout) {
  std::array<int, 12> buttons{};
  std::array<double, 6> axes{};
  const rt::web_pad_layout layout = rt::web_pad_layout_of("", {buttons, axes});
  const struct {
    const char* what;
    int button;  // -1: none
    double stick_x, right_stick_y, hat_x, hat_y;
    std::vector<std::string> keys;
    int left, right, up, down;  // held afterwards
  } steps[] = {
      {"at rest", -1, 0, 0, 0, 0, {}, 0, 0, 0, 0},
      {"A", 0, 0, 0, 0, 0, {" "}, 0, 0, 0, 0},
      {"B", 1, 0, 0, 0, 0, {"\x1b"}, 0, 0, 0, 0},
      {"a third face button", 2, 0, 0, 0, 0, {}, 0, 0, 0, 0},
      {"Start", 9, 0, 0, 0, 0, {"\r"}, 0, 0, 0, 0},
      {"the hat down", -1, 0, 0, 0, 1, {extended(rt::key_down)}, 0, 0, 0, 1},
      {"the hat up and left", -1, 0, 0, -1, -1, {extended(rt::key_up), extended(rt::key_left)}, 1, 0, 1, 0},
      {"the hat back in the middle", -1, 0, 0, 0, 0, {}, 0, 0, 0, 0},
      {"the hat right", -1, 0, 0, 1, 0, {extended(rt::key_right)}, 0, 1, 0, 0},
      {"the right stick down", -1, 0, 1, 0, 0, {}, 0, 0, 0, 0},
      {"the left stick left", -1, -0.9, 0, 0, 0, {extended(rt::key_left)}, 1, 0, 0, 0},
      {"at rest again", -1, 0, 0, 0, 0, {}, 0, 0, 0, 0},
  };
  for (const auto& s : steps) {
    buttons.fill(0);
    if (s.button >= 0) buttons[static_cast<std::size_t>(s.button)] = 1;
    axes = {s.stick_x, 0, 0, s.right_stick_y, s.hat_x, s.hat_y};
    rt::apply_web_pad_reading(pad_, layout, {buttons, axes}, 25, 0);
    EXPECT_EQ(buffered(), s.keys) << s.what;
    EXPECT_EQ(rt::is_key_down(rt::key_left), s.left) << s.what;
    EXPECT_EQ(rt::is_key_down(rt::key_right), s.right) << s.what;
    EXPECT_EQ(rt::is_key_down(rt::key_up), s.up) << s.what;
    EXPECT_EQ(rt::is_key_down(rt::key_down), s.down) << s.what;
  }
}

}  // namespace
