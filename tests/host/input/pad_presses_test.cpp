// One pad's state as keys: a control held gives its key once and lets go of it (each a report
// counted), Back and Start together are Ctrl+Break, the stick presses and lets go of its
// directions, the last control pressed repeats on the caller's clock, letting go of everything
// leaves nothing held, and each pad lets go of its own keys alone.
#include "runtime/host/input/pad_presses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/input/keyboard_fixture.h"
#include "runtime/base/flags.h"
#include "runtime/host/input/key_table.h"
#include "runtime/host/input/keyboard.h"

namespace {

using rt::pad_axis;
using rt::pad_control;

constexpr int first_key = 512;

class PadPresses : public keyboard_fixture {};

std::string extended(std::int32_t key) { return "0+" + std::to_string(key / 256); }

TEST_F(PadPresses, AControlHeldGivesItsKeyOnceAndLetsGoOfIt) {
  const struct {
    pad_control control;
    std::vector<std::string> keys;
    std::int32_t held;
  } cases[] = {
      {pad_control::a, {" "}, 32},
      {pad_control::b, {"\x1b"}, 27},
      {pad_control::start, {"\r"}, 13},
      {pad_control::back, {}, 0},
      {pad_control::dpad_up, {extended(rt::key_up)}, rt::key_up},
      {pad_control::dpad_right, {extended(rt::key_right)}, rt::key_right},
      {pad_control::stick_left, {extended(rt::key_left)}, rt::key_left},
      {pad_control::stick_down, {extended(rt::key_down)}, rt::key_down},
  };
  rt::pad_presses pad(first_key, 0);
  for (const auto& c : cases) {
    const int which = static_cast<int>(c.control);
    const std::uint64_t reports = pad.reports_made();
    pad.set_control(c.control, true, 1000);
    pad.set_control(c.control, true, 1010);  // told again while held: no second key
    EXPECT_EQ(pad.reports_made(), reports + 1) << "control " << which;
    EXPECT_EQ(buffered(), c.keys) << "control " << which;
    EXPECT_TRUE(pad.is_down(c.control)) << "control " << which;
    if (c.held != 0) {
      EXPECT_EQ(rt::is_key_down(c.held), 1) << "control " << which;
    }
    pad.set_control(c.control, false, 1020);
    pad.set_control(c.control, false, 1030);
    EXPECT_EQ(pad.reports_made(), reports + 2) << "control " << which;
    EXPECT_FALSE(pad.is_down(c.control)) << "control " << which;
    if (c.held != 0) {
      EXPECT_EQ(rt::is_key_down(c.held), 0) << "control " << which;
    }
    EXPECT_TRUE(buffered().empty()) << "control " << which;
  }
}

TEST_F(PadPresses, BackThenStartIsCtrlBreakGivenOnce) {
  rt::pad_presses pad(first_key, 0);
  pad.set_control(pad_control::back, true, 0);
  EXPECT_EQ(rt::exit_requested.load(), 0);
  pad.set_control(pad_control::start, true, 10);
  EXPECT_EQ(rt::exit_requested.load(), 1);
  EXPECT_TRUE(buffered().empty());            // no Enter
  EXPECT_EQ(pad.report_repeats(10'000), -1);  // and no repeat of the Break
}

TEST_F(PadPresses, TheStickPressesItsDirectionsPastTheDeadZoneAndComesBack) {
  // A dead zone of 40 per cent: pressed beyond 13106, held down to beyond 9829.
  const struct {
    const char* what;
    pad_axis axis;
    int value;
    std::vector<std::string> keys;
    int left, right, up, down;  // held afterwards
  } steps[] = {
      {"inside the dead zone", pad_axis::x, 13000, {}, 0, 0, 0, 0},
      {"past it to the right", pad_axis::x, 14000, {extended(rt::key_right)}, 0, 1, 0, 0},
      {"back, but beyond three quarters", pad_axis::x, 10000, {}, 0, 1, 0, 0},
      {"across to the left", pad_axis::x, -20000, {extended(rt::key_left)}, 1, 0, 0, 0},
      {"up, the left still held", pad_axis::y, -32767, {extended(rt::key_up)}, 1, 0, 1, 0},
      {"down at once", pad_axis::y, 32767, {extended(rt::key_down)}, 1, 0, 0, 1},
      {"x to the middle", pad_axis::x, 0, {}, 0, 0, 0, 1},
      {"y inside three quarters", pad_axis::y, 9000, {}, 0, 0, 0, 0},
  };
  rt::pad_presses pad(first_key, 0);
  for (const auto& s : steps) {
    pad.move_stick(s.axis, s.value, 40, 0);
    EXPECT_EQ(buffered(), s.keys) << s.what;
    EXPECT_EQ(rt::is_key_down(rt::key_left), s.left) << s.what;
    EXPECT_EQ(rt::is_key_down(rt::key_right), s.right) << s.what;
    EXPECT_EQ(rt::is_key_down(rt::key_up), s.up) << s.what;
    EXPECT_EQ(rt::is_key_down(rt::key_down), s.down) << s.what;
  }
}

TEST_F(PadPresses, TheLastControlPressedRepeatsOnTheCallersClock) {
  rt::pad_presses pad(first_key, 0);
  EXPECT_EQ(pad.report_repeats(0), -1);
  pad.set_control(pad_control::dpad_down, true, 5000);
  EXPECT_EQ(buffered().size(), 1u);
  EXPECT_EQ(pad.report_repeats(5000), 500);
  EXPECT_EQ(pad.report_repeats(5499), 1);
  EXPECT_TRUE(buffered().empty());
  EXPECT_EQ(pad.reports_made(), 1u);  // the press alone
  EXPECT_EQ(pad.report_repeats(5500), 33);
  EXPECT_EQ(pad.reports_made(), 2u);
  EXPECT_EQ(buffered(), std::vector<std::string>{extended(rt::key_down)});
  // A late turn gives one repeat, not the ones it missed.
  EXPECT_EQ(pad.report_repeats(5700), 31);  // the seventh was due at 5698, the eighth at 5731
  EXPECT_EQ(buffered(), std::vector<std::string>{extended(rt::key_down)});
  // A second control pressed repeats in its place, on its own timing.
  pad.set_control(pad_control::a, true, 6000);
  EXPECT_EQ(pad.report_repeats(6100), 400);
  EXPECT_EQ(pad.report_repeats(6500), 33);
  EXPECT_EQ(buffered(), (std::vector<std::string>{" ", " "}));
  // Letting go of the one that repeats ends the repeat, though the first is still held.
  pad.set_control(pad_control::a, false, 6510);
  EXPECT_EQ(pad.report_repeats(7000), -1);
  EXPECT_EQ(rt::is_key_down(rt::key_down), 1);
  EXPECT_TRUE(buffered().empty());
}

TEST_F(PadPresses, LettingGoOfEverythingLeavesNothingHeldAndTheStickInTheMiddle) {
  rt::pad_presses pad(first_key, 0);
  pad.set_control(pad_control::dpad_up, true, 0);
  pad.set_control(pad_control::a, true, 0);
  pad.move_stick(pad_axis::x, 30000, 25, 0);
  buffered();
  pad.release_all();
  EXPECT_EQ(rt::is_key_down(rt::key_up), 0);
  EXPECT_EQ(rt::is_key_down(32), 0);
  EXPECT_EQ(rt::is_key_down(rt::key_right), 0);
  for (int c = 0; c < rt::pad_control_count; ++c) EXPECT_FALSE(pad.is_down(static_cast<pad_control>(c))) << c;
  EXPECT_EQ(pad.report_repeats(10'000), -1);
  // The stick still pushed afterwards is a new press.
  pad.move_stick(pad_axis::x, 30000, 25, 0);
  EXPECT_EQ(buffered(), std::vector<std::string>{extended(rt::key_right)});
}

TEST_F(PadPresses, EachPadLetsGoOfItsOwnKeys) {
  rt::pad_presses first(first_key, 0);
  rt::pad_presses second(first_key, 1);
  first.set_control(pad_control::dpad_left, true, 0);
  second.move_stick(pad_axis::y, 32767, 25, 0);
  second.set_control(pad_control::a, true, 0);
  EXPECT_EQ(buffered(), (std::vector<std::string>{extended(rt::key_left), extended(rt::key_down), " "}));
  first.release_all();
  EXPECT_EQ(rt::is_key_down(rt::key_left), 0);
  EXPECT_EQ(rt::is_key_down(rt::key_down), 1);  // the second pad still holds its own
  EXPECT_EQ(rt::is_key_down(32), 1);
  EXPECT_EQ(second.report_repeats(500), 33);  // and its repeat goes on
  EXPECT_EQ(buffered(), std::vector<std::string>{" "});
  second.release_all();
  EXPECT_EQ(rt::is_key_down(rt::key_down), 0);
  EXPECT_EQ(rt::is_key_down(32), 0);
}

}  // namespace
