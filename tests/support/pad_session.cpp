/*
 * Plays one complete session of the game on a pad or as the matching keys, records it, and
 * compares two replays. Gestures pass through session_player, which chooses between pad and
 * keyboard, so both routes run the same script and meet the same checks. Game state is read only
 * between freeze and thaw, after settle or next_frame has let the program take the gesture.
 */
#include "support/pad_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "game/game_state.h"
#include "game/main_flow.h"
#include "runtime/base/flags.h"
#include "runtime/graphics/page_hash.h"

namespace test_support {

using rt::pad_control;
using namespace gestures;

// The program is thawed first because a key must not be pressed while it is frozen. Without a pad,
// a gesture whose key is 0 does nothing, so the check after it expects an unchanged state on
// either route.
void session_player::play(const gesture& g) {
  if (program_.frozen()) program_.thaw();
  if (pad_ == nullptr) {
    if (g.key != 0) program_.press(g.key);
    return;
  }
  switch (g.what) {
    case gesture::button:
      pad_->button(g.control, true);
      pad_->button(g.control, false);
      break;
    case gesture::stick_x:
    case gesture::stick_y:
      pad_->stick(g.what == gesture::stick_x, g.push);
      pad_->stick(g.what == gesture::stick_x, 0);
      break;
    // Back is held around the whole press of Start, so both buttons are down together when Start
    // arrives.
    case gesture::back_start:
      pad_->button(pad_control::back, true);
      pad_->button(pad_control::start, true);
      pad_->button(pad_control::start, false);
      pad_->button(pad_control::back, false);
      break;
  }
}

void play_menu_steps(session_player& p, std::initializer_list<menu_step> steps) {
  for (const menu_step& s : steps) {
    p.play(s.g);
    ASSERT_TRUE(p.program().settle());
    ASSERT_TRUE(p.program().freeze());
    EXPECT_EQ(game::menu_choice, static_cast<float>(s.selected)) << "gesture for key " << s.g.key;
    p.program().thaw();
  }
}

void play_whole_session(session_player& p) {
  headless_program& program = p.program();
  ASSERT_TRUE(program.settle());
  p.play(a);
  ASSERT_TRUE(program.settle());
  // From item 1 the selection goes to 2 and 3, stays at 3 for the nudge and for Back, then climbs
  // to 2 and 1, wraps to 4 and wraps down to 1 again.
  play_menu_steps(p, {{dpad_down, 2},
                      {stick_down, 3},
                      {stick_nudge_down, 3},
                      {back, 3},
                      {dpad_up, 2},
                      {stick_up, 1},
                      {stick_up, 4},
                      {dpad_down, 1}});

  // Taken before Start, because a growing count of clock readings is the sign that a game is
  // running.
  const std::uint64_t reads_before = clock_reads();
  p.play(start);
  ASSERT_TRUE(program.settle());
  ASSERT_GT(clock_reads(), reads_before) << "Start began no game";
  ASSERT_TRUE(program.next_frame());
  for (const gesture& g :
       {dpad_left, dpad_right, stick_right, stick_nudge_left, dpad_up, stick_left, dpad_down, stick_up, stick_down}) {
    p.play(g);
    ASSERT_TRUE(program.next_frame()) << "the game ended before the gesture for key " << g.key;
  }
  // The player starts in the air: A jumps once it stands on the track.
  float standing_y = 0;
  // Landing and height are read in the same freeze, so standing_y is the height on the track. A
  // jump must then give a smaller y.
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
  // A false next_frame is the expected way out: the game has left its frame loop.
  for (int frames = 0; program.next_frame(); ++frames) ASSERT_LT(frames, 1000) << "B did not end the game";
  ASSERT_TRUE(program.settle());

  // The menu is back on item 1, so one step up wraps to 4.
  play_menu_steps(p, {{dpad_up, 4}});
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

recorded_session record_whole_session(const std::string& path, pad_hands* pad) {
  recorded_session r{path};
  std::remove(r.path.c_str());
  // The recording is complete only once this object is destroyed, which happens as the function
  // returns.
  headless_program program(game::main_program, noon_ms, r.path);
  session_player p(program, pad);
  play_whole_session(p);
  r.last_picture = rt::visible_page_hash();
  return r;
}

void expect_same_pictures(const replay_outcome& replay, const replay_outcome& reference) {
  const std::vector<rt::replay_frame>& frames = replay.result.pictures.frame_list;
  const std::vector<rt::replay_frame>& expected = reference.result.pictures.frame_list;
  // Keeps two empty replays from passing as equal.
  EXPECT_GT(frames.size(), 1u);
  EXPECT_EQ(frames.size(), expected.size());
  // Stops at the shorter list, so replays of unequal length still report the first frame that
  // differs.
  for (std::size_t i = 0; i < frames.size() && i < expected.size(); ++i) {
    ASSERT_EQ(frames[i].time_ms, expected[i].time_ms) << "frame " << i;
    ASSERT_EQ(frames[i].hash, expected[i].hash) << "frame " << i << " at " << frames[i].time_ms << " ms";
  }
  EXPECT_EQ(replay.result.pictures.hash, reference.result.pictures.hash);
}

}  // namespace test_support
