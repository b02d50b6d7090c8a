// The page's pad rules: only pads of the standard layout play; the standard layout's buttons and
// left stick give the desktop's keys; an axis of the Gamepad API lands on the stick's travel; a
// reading that lacks buttons or axes lets go of what they held.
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
    rt::apply_web_pad_reading(pad_, {buttons_, axes_}, 25, now_ms);
  }

  std::array<int, 17> buttons_{};  // the standard layout's 17 buttons
  std::array<double, 4> axes_{};
  rt::pad_presses pad_{rt::web_first_pad_key, 0};
};

std::string extended(std::int32_t key) { return "0+" + std::to_string(key / 256); }

TEST(WebPadRules, OnlyTheStandardLayoutPlays) {
  EXPECT_TRUE(rt::web_pad_plays("standard"));
  for (const char* mapping : {"", "xr-standard", "Standard", "standard "}) {
    EXPECT_FALSE(rt::web_pad_plays(mapping)) << '"' << mapping << '"';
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
  rt::apply_web_pad_reading(pad_, {buttons_, axes_}, 25, 0);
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
  rt::apply_web_pad_reading(pad_, {}, 25, 0);
  EXPECT_EQ(rt::is_key_down(rt::key_up), 0);
  EXPECT_EQ(rt::is_key_down(rt::key_left), 0);
}

}  // namespace
