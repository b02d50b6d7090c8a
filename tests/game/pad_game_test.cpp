// A whole session played on a pad alone, from the title through the menu, a game and the closing
// screen to the closing prompt and the program's end. Every control goes through the rules the
// platforms use (pad_keys.h) into the port's key reports, as the SDL platform reports a pad. The
// session is recorded and replayed; the same session played on the keyboard, with the keys the
// pad's controls stand for, is the reference the replay's pictures must equal.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/main_flow.h"
#include "runtime/host/input/pad_keys.h"
#include "runtime/host/port/platform.h"
#include "support/headless_program.h"
#include "support/pad_session.h"
#include "support/temporary_files.h"

namespace {

using rt::pad_control;

// The physical key numbers of the pads begin where the SDL platform begins them, above its scan
// codes.
constexpr int first_pad_key = 512;

// One pad as a platform keeps it: which controls are down and where the stick's axes stand. Its
// presses and releases reach the port as the SDL platform reports them.
class test_pad : public test_support::pad_hands {
 public:
  void button(pad_control control, bool down) override {
    const int c = static_cast<int>(control);
    if (down_[c] == down) return;
    const int physical = rt::pad_physical_key(first_pad_key, slot_, control);
    if (down) {
      const std::int32_t value = rt::pad_control_key(control, down_[static_cast<int>(pad_control::back)],
                                                     down_[static_cast<int>(pad_control::start)]);
      down_[c] = true;
      rt::host_key_down(physical, value, false);
    } else {
      down_[c] = false;
      rt::host_key_up(physical);
    }
  }

  // A reading of one of the stick's axes: its two directions follow the side it is on.
  void stick(bool horizontal, int value) override {
    int& side = horizontal ? x_side_ : y_side_;
    const int next = rt::pad_axis_side(side, value, rt::current_pad_options().dead_zone_percent);
    if (next == side) return;
    side = next;
    button(horizontal ? pad_control::stick_left : pad_control::stick_up, next < 0);
    button(horizontal ? pad_control::stick_right : pad_control::stick_down, next > 0);
  }

 private:
  int slot_ = 1;  // a second pad: a pad's keys are its own whichever slot it has
  bool down_[rt::pad_control_count] = {};
  int x_side_ = 0;
  int y_side_ = 0;
};

TEST(PadGameTest, ASessionOnThePadReplaysAsTheSameSessionOnTheKeyboard) {
  const test_support::recorded_session keyboard =
      test_support::record_whole_session(test_support::temporary_path("keyboard-session.rec"), nullptr);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  test_pad hands;
  const test_support::recorded_session pad =
      test_support::record_whole_session(test_support::temporary_path("pad-session.rec"), &hands);
  ASSERT_FALSE(testing::Test::HasFatalFailure());

  const test_support::replay_outcome keyboard_replay =
      test_support::replay_recording(game::main_program, keyboard.path);
  const test_support::replay_outcome pad_replay = test_support::replay_recording(game::main_program, pad.path);
  ASSERT_EQ(pad_replay.error, "");
  EXPECT_EQ(pad_replay.exit_code, -1) << "the replay left its recording";
  EXPECT_EQ(pad_replay.final_page_hash, pad.last_picture);
  ASSERT_EQ(keyboard_replay.error, "");
  EXPECT_EQ(keyboard_replay.exit_code, -1);

  // Frame by frame, the pad's session shows what the keyboard's does.
  test_support::expect_same_pictures(pad_replay, keyboard_replay);
  EXPECT_EQ(pad.last_picture, keyboard.last_picture);

  std::remove(keyboard.path.c_str());
  std::remove(pad.path.c_str());
}

}  // namespace
