// A whole session of the game played on a pad alone: the title, the menu, a game with every
// control of play, B back to the menu, "quit game", the Break chord (Back with Start) on the
// closing screen, B, and A at the closing prompt until the program ends. The same gestures can be
// played as the keys they stand for on the keyboard, the reference a pad's session must equal.
//
// The pad itself is the caller's (pad_hands): one that applies the platforms' rules by hand, or
// SDL's virtual joystick read by the SDL platform's own pad code.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "runtime/host/input/key_table.h"
#include "runtime/host/input/pad_keys.h"
#include "support/headless_program.h"

namespace test_support {

// The hands on one pad: a button pressed or let go, and a reading of one of the left stick's
// axes. Each change has reached the key buffer when the call returns.
class pad_hands {
 public:
  virtual ~pad_hands() = default;
  virtual void button(rt::pad_control control, bool down) = 0;
  virtual void stick(bool horizontal, int value) = 0;
};

// One gesture on the pad and the key the keyboard gives for it (0: none).
struct gesture {
  enum kind { button, stick_x, stick_y, back_start } what;
  rt::pad_control control;  // of a button
  int push;                 // of the stick, from the middle; it comes back to the middle after
  std::int32_t key;
};

inline constexpr int full_push = rt::pad_axis_travel;
// Well inside the dead zone of the default options.
inline constexpr int small_push = rt::pad_axis_travel / 10;

namespace gestures {
using rt::pad_control;
inline constexpr gesture a{gesture::button, pad_control::a, 0, ' '};
inline constexpr gesture b{gesture::button, pad_control::b, 0, 27};
inline constexpr gesture start{gesture::button, pad_control::start, 0, 13};
inline constexpr gesture back{gesture::button, pad_control::back, 0, 0};
inline constexpr gesture dpad_up{gesture::button, pad_control::dpad_up, 0, rt::key_up};
inline constexpr gesture dpad_down{gesture::button, pad_control::dpad_down, 0, rt::key_down};
inline constexpr gesture dpad_left{gesture::button, pad_control::dpad_left, 0, rt::key_left};
inline constexpr gesture dpad_right{gesture::button, pad_control::dpad_right, 0, rt::key_right};
inline constexpr gesture stick_up{gesture::stick_y, pad_control::a, -full_push - 1, rt::key_up};
inline constexpr gesture stick_down{gesture::stick_y, pad_control::a, full_push, rt::key_down};
inline constexpr gesture stick_left{gesture::stick_x, pad_control::a, -full_push - 1, rt::key_left};
inline constexpr gesture stick_right{gesture::stick_x, pad_control::a, full_push, rt::key_right};
inline constexpr gesture stick_nudge_down{gesture::stick_y, pad_control::a, small_push, 0};
inline constexpr gesture stick_nudge_left{gesture::stick_x, pad_control::a, -small_push, 0};
inline constexpr gesture break_chord{gesture::back_start, pad_control::a, 0, rt::key_break};
}  // namespace gestures

// Plays gestures on a pad, or with no pad the keys they stand for on the keyboard.
class session_player {
 public:
  session_player(headless_program& program, pad_hands* pad) : program_(program), pad_(pad) {}

  void play(const gesture& g);
  headless_program& program() { return program_; }

 private:
  headless_program& program_;
  pad_hands* pad_;
};

// The menu's selected item after each gesture.
struct menu_step {
  gesture g;
  int selected;
};
void play_menu_steps(session_player& p, std::initializer_list<menu_step> steps);

// Plays the whole session described above, checking each step; it fails the test (and returns
// at once) where the game did not do what the gesture asks.
void play_whole_session(session_player& p);

// A whole session recorded to a new file at `path`, and the hash of the picture it ended on.
struct recorded_session {
  std::string path;
  std::uint64_t last_picture = 0;
};
// Records the whole session played on `pad`, or on the keyboard when it is null.
recorded_session record_whole_session(const std::string& path, pad_hands* pad);

// Checks that a replay shows frame for frame, at the same times, what the reference replay does.
void expect_same_pictures(const replay_outcome& replay, const replay_outcome& reference);

}  // namespace test_support
