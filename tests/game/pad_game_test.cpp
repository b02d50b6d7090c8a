// A whole session played on a pad alone, from the title through the menu, a game and the closing
// screen to the closing prompt and the program's end. Every control goes through the rules the
// platforms use (pad_keys.h) into the port's key reports, as the SDL platform reports a pad. The
// session is recorded and replayed; the same session played on the keyboard, with the keys the
// pad's controls stand for, is the reference the replay's pictures must equal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "game/game_state.h"
#include "game/main_flow.h"
#include "runtime/base/flags.h"
#include "runtime/graphics/page_hash.h"
#include "runtime/host/input/key_table.h"
#include "runtime/host/input/pad_keys.h"
#include "runtime/host/port/platform.h"
#include "support/headless_program.h"
#include "support/temporary_files.h"

namespace {

using rt::pad_control;
using test_support::headless_program;

// The physical key numbers of the pads begin where the SDL platform begins them, above its scan
// codes.
constexpr int first_pad_key = 512;

// One pad as a platform keeps it: which controls are down and where the stick's axes stand. Its
// presses and releases reach the port as the SDL platform reports them.
class test_pad {
 public:
  explicit test_pad(headless_program& program) : program_(program) {}

  void set(pad_control control, bool down) {
    if (program_.frozen()) program_.thaw();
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

  void tap(pad_control control) {
    set(control, true);
    set(control, false);
  }

  // A reading of one of the stick's axes: its two directions follow the side it is on.
  void move_stick(bool horizontal, int value) {
    int& side = horizontal ? x_side_ : y_side_;
    const int next = rt::pad_axis_side(side, value, rt::current_pad_options().dead_zone_percent);
    if (next == side) return;
    side = next;
    set(horizontal ? pad_control::stick_left : pad_control::stick_up, next < 0);
    set(horizontal ? pad_control::stick_right : pad_control::stick_down, next > 0);
  }

 private:
  headless_program& program_;
  int slot_ = 1;  // a second pad: a pad's keys are its own whichever slot it has
  bool down_[rt::pad_control_count] = {};
  int x_side_ = 0;
  int y_side_ = 0;
};

// One gesture on the pad and the key the keyboard gives for it (0: none).
struct gesture {
  enum kind { button, stick_x, stick_y, back_start } what;
  pad_control control;  // of a button
  int push;             // of the stick, from the middle; it comes back to the middle after
  std::int32_t key;
};

constexpr int full_push = rt::pad_axis_travel;
// Well inside the dead zone of the default options.
constexpr int small_push = rt::pad_axis_travel / 10;

constexpr gesture a{gesture::button, pad_control::a, 0, ' '};
constexpr gesture b{gesture::button, pad_control::b, 0, 27};
constexpr gesture start{gesture::button, pad_control::start, 0, 13};
constexpr gesture back{gesture::button, pad_control::back, 0, 0};
constexpr gesture dpad_up{gesture::button, pad_control::dpad_up, 0, rt::key_up};
constexpr gesture dpad_down{gesture::button, pad_control::dpad_down, 0, rt::key_down};
constexpr gesture dpad_left{gesture::button, pad_control::dpad_left, 0, rt::key_left};
constexpr gesture dpad_right{gesture::button, pad_control::dpad_right, 0, rt::key_right};
constexpr gesture stick_up{gesture::stick_y, pad_control::a, -full_push - 1, rt::key_up};
constexpr gesture stick_down{gesture::stick_y, pad_control::a, full_push, rt::key_down};
constexpr gesture stick_left{gesture::stick_x, pad_control::a, -full_push - 1, rt::key_left};
constexpr gesture stick_right{gesture::stick_x, pad_control::a, full_push, rt::key_right};
constexpr gesture stick_nudge_down{gesture::stick_y, pad_control::a, small_push, 0};
constexpr gesture stick_nudge_left{gesture::stick_x, pad_control::a, -small_push, 0};
constexpr gesture break_chord{gesture::back_start, pad_control::a, 0, rt::key_break};

// Plays gestures on a pad, or the keys they stand for on the keyboard.
class player {
 public:
  player(headless_program& program, bool on_pad) : program_(program), pad_(program), on_pad_(on_pad) {}

  void play(const gesture& g) {
    if (!on_pad_) {
      if (g.key != 0) program_.press(g.key);
      return;
    }
    switch (g.what) {
      case gesture::button: pad_.tap(g.control); break;
      case gesture::stick_x:
      case gesture::stick_y:
        pad_.move_stick(g.what == gesture::stick_x, g.push);
        pad_.move_stick(g.what == gesture::stick_x, 0);
        break;
      case gesture::back_start:
        pad_.set(pad_control::back, true);
        pad_.set(pad_control::start, true);
        pad_.set(pad_control::start, false);
        pad_.set(pad_control::back, false);
        break;
    }
  }

  headless_program& program() { return program_; }

 private:
  headless_program& program_;
  test_pad pad_;
  bool on_pad_;
};

// The menu's selected item after each gesture.
struct menu_step {
  gesture g;
  int selected;
};

void menu_steps(player& p, std::initializer_list<menu_step> steps) {
  for (const menu_step& s : steps) {
    p.play(s.g);
    ASSERT_TRUE(p.program().settle());
    ASSERT_TRUE(p.program().freeze());
    EXPECT_EQ(game::menu_choice, static_cast<float>(s.selected)) << "gesture for key " << s.g.key;
    p.program().thaw();
  }
}

// The title, the menu, a game with every control of play, B back to the menu, "quit game", the
// Break chord on the closing screen, B, and A at the closing prompt.
void whole_session(player& p) {
  headless_program& program = p.program();
  ASSERT_TRUE(program.settle());
  p.play(a);
  ASSERT_TRUE(program.settle());
  menu_steps(p, {{dpad_down, 2},
                 {stick_down, 3},
                 {stick_nudge_down, 3},
                 {back, 3},
                 {dpad_up, 2},
                 {stick_up, 1},
                 {stick_up, 4},
                 {dpad_down, 1}});

  const std::uint64_t reads_before = test_support::clock_reads();
  p.play(start);
  ASSERT_TRUE(program.settle());
  ASSERT_GT(test_support::clock_reads(), reads_before) << "Start began no game";
  ASSERT_TRUE(program.next_frame());
  for (const gesture& g :
       {dpad_left, dpad_right, stick_right, stick_nudge_left, dpad_up, stick_left, dpad_down, stick_up, stick_down}) {
    p.play(g);
    ASSERT_TRUE(program.next_frame()) << "the game ended before the gesture for key " << g.key;
  }
  // The player starts in the air: A jumps once it stands on the track.
  float standing_y = 0;
  for (int frames = 0;; ++frames) {
    ASSERT_LT(frames, 100) << "the player never landed";
    ASSERT_TRUE(program.freeze());
    const bool landed = game::on_ground == "y";
    standing_y = game::player_y(1);
    program.thaw();
    if (landed) break;
    ASSERT_TRUE(program.next_frame());
  }
  p.play(a);
  ASSERT_TRUE(program.next_frame());
  ASSERT_TRUE(program.freeze());
  EXPECT_LT(game::player_y(1), standing_y) << "A did not jump";
  program.thaw();
  p.play(b);
  for (int frames = 0; program.next_frame(); ++frames) ASSERT_LT(frames, 1000) << "B did not end the game";
  ASSERT_TRUE(program.settle());

  menu_steps(p, {{dpad_up, 4}});
  p.play(start);
  ASSERT_TRUE(program.settle());
  ASSERT_TRUE(program.freeze());
  ASSERT_EQ(game::menu_choice, 4.0f) << "the closing screen was not reached";
  program.thaw();

  // Back with Start is Ctrl+Break: it asks the process to end (the window's loop ends it) and
  // gives the program no key.
  ASSERT_EQ(rt::exit_requested.load(), 0);
  p.play(break_chord);
  EXPECT_EQ(rt::exit_requested.load(), 1);
  ASSERT_TRUE(program.settle());

  p.play(b);
  // The closing prompt throws away the keys already waiting when it begins: A until it ends.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!program.parked() && std::chrono::steady_clock::now() < deadline) {
    p.play(a);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(program.parked()) << "the program did not end at the closing prompt";
  EXPECT_TRUE(program.dialogs().empty());
}

struct recorded {
  std::string path;
  std::uint64_t last_picture = 0;
};

recorded record_session(bool on_pad) {
  recorded r{test_support::temporary_path(on_pad ? "pad-session.rec" : "keyboard-session.rec")};
  std::remove(r.path.c_str());
  headless_program program(game::main_program, test_support::noon_ms, r.path);
  player p(program, on_pad);
  whole_session(p);
  r.last_picture = rt::visible_page_hash();
  return r;
}

TEST(PadGameTest, ASessionOnThePadReplaysAsTheSameSessionOnTheKeyboard) {
  const recorded keyboard = record_session(false);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  const recorded pad = record_session(true);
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
  const std::vector<rt::replay_frame>& pad_frames = pad_replay.result.pictures.frame_list;
  const std::vector<rt::replay_frame>& keyboard_frames = keyboard_replay.result.pictures.frame_list;
  EXPECT_GT(pad_frames.size(), 1u);
  EXPECT_EQ(pad_frames.size(), keyboard_frames.size());
  for (std::size_t i = 0; i < pad_frames.size() && i < keyboard_frames.size(); ++i) {
    ASSERT_EQ(pad_frames[i].time_ms, keyboard_frames[i].time_ms) << "frame " << i;
    ASSERT_EQ(pad_frames[i].hash, keyboard_frames[i].hash) << "frame " << i << " at " << pad_frames[i].time_ms << " ms";
  }
  EXPECT_EQ(pad_replay.result.pictures.hash, keyboard_replay.result.pictures.hash);
  EXPECT_EQ(pad.last_picture, keyboard.last_picture);

  std::remove(keyboard.path.c_str());
  std::remove(pad.path.c_str());
}

}  // namespace
