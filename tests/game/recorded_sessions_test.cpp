// Sessions recorded while a script plays them headless, then replayed as --timedemo replays: every
// checkpoint must match, and the replay must end on the picture the recorded run ended on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "game/game_state.h"
#include "game/main_flow.h"
#include "runtime/base/errors.h"
#include "runtime/core/journal.h"
#include "runtime/core/numeric.h"
#include "runtime/core/strings.h"
#include "runtime/graphics/page_hash.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/process/procedure.h"
#include "runtime/process/program_end.h"
#include "runtime/text/print_statement.h"
#include "support/headless_program.h"
#include "support/temporary_files.h"

namespace {

using test_support::headless_program;

// A fresh path for a recording in the test's temporary folder.
std::string recording_path(const std::string& name) { return test_support::temporary_path(name + ".rec"); }

void pass_title_and_start_a_game(headless_program& program) {
  ASSERT_TRUE(program.settle());
  program.press(' ');
  ASSERT_TRUE(program.settle());
  program.press(13);
  ASSERT_TRUE(program.next_frame());
}

// Menus and a game with every key of play, Escape, then "quit game", the closing screen and the
// closing prompt, which ends the program.
void menus_and_every_key_of_play(headless_program& program) {
  pass_title_and_start_a_game(program);
  for (const std::int32_t key :
       {rt::key_left, rt::key_right, rt::key_up, rt::key_down, std::int32_t{' '}, rt::key_left}) {
    program.press(key);
    ASSERT_TRUE(program.next_frame());
  }
  program.press(27);
  while (program.next_frame()) {}
  ASSERT_TRUE(program.settle());
  for (int i = 0; i < 3; ++i) program.press(rt::key_down);
  program.press(13);
  ASSERT_TRUE(program.settle());
  program.press(27);
  ASSERT_TRUE(program.end_at_closing_prompt());
}

// A game without input falls out of the floor: the game-over screen, a key, the menu.
void a_game_lost(headless_program& program) {
  pass_title_and_start_a_game(program);
  while (program.next_frame()) {}
  ASSERT_TRUE(program.settle());
  program.press('k');
  ASSERT_TRUE(program.settle());
}

// A program of its own: error 5 on its second statement, answered Yes, then text that shows it
// went on, and the closing prompt.
void program_with_an_error() {
  rt::procedure_scope p;
  p.run(10, [] { rt::print_line(1.0f); });
  p.run(11, [] { rt::record_error(5); });
  p.run(12, [] { rt::print_line(2.0f); });
  p.run(13, [] { rt::end_program(); });
}

void error_answered_yes(headless_program& program) {
  ASSERT_TRUE(program.end_at_closing_prompt());
  EXPECT_EQ(program.dialogs().size(), 1u);
}

// A program that waits for a key, then reads the clock and the random numbers, seeded from the
// timer: the clock has moved by then, so a replay that gave the live clock would differ.
void program_with_clock_and_random() {
  rt::procedure_scope p;
  bool key_read = false;
  while (!key_read) p.run(19, [&] { key_read = rt::string_len(rt::read_key()) > 0; });
  p.run(20, [] { rt::randomize_seed(rt::timer_seconds(), rt::randomize_from_value); });
  for (int i = 0; i < 5; ++i) {
    p.run(21, [] { rt::print_line(rt::timer_seconds()); });
    p.run(22, [] { rt::print_line(rt::random_single()); });
  }
  p.run(23, [] { rt::end_program(); });
}

void clock_and_random(headless_program& program) {
  test_support::advance_clock(2100);
  program.press(' ');
  for (int i = 0; i < 8; ++i) {
    test_support::advance_clock(700);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(program.end_at_closing_prompt());
}

struct recorded_session {
  const char* name;
  headless_program::program main;
  std::function<void(headless_program&)> script;
};

TEST(RecordedSessions, EachReplaysWithEveryCheckpointAndTheSameLastPicture) {
  const recorded_session sessions[] = {
      {"menus-and-play", game::main_program, menus_and_every_key_of_play},
      {"lost-game", game::main_program, a_game_lost},
      {"error-answered-yes", program_with_an_error, error_answered_yes},
      {"clock-and-random", program_with_clock_and_random, clock_and_random},
  };
  for (const recorded_session& session : sessions) {
    SCOPED_TRACE(session.name);
    const std::string path = recording_path(session.name);
    std::uint64_t recorded_picture = 0;
    {
      headless_program program(session.main, test_support::noon_ms, path);
      session.script(program);
      if (!program.parked()) {
        ASSERT_TRUE(program.freeze());
      }
      recorded_picture = rt::visible_page_hash();
    }
    const test_support::replay_outcome replayed = test_support::replay_recording(session.main, path);
    EXPECT_EQ(replayed.error, "");
    EXPECT_EQ(replayed.exit_code, -1) << "the replay left its recording";
    EXPECT_EQ(replayed.final_page_hash, recorded_picture);
    EXPECT_GE(replayed.result.pictures.frames, 1u);
    // A second replay gives the same frames.
    const test_support::replay_outcome again = test_support::replay_recording(session.main, path);
    EXPECT_EQ(again.result.pictures.hash, replayed.result.pictures.hash);
    EXPECT_EQ(again.result.pictures.frames, replayed.result.pictures.frames);
    std::remove(path.c_str());
  }
}

// A different program replaying the recording leaves it at its first checkpoint that differs,
// and the replay asks to end with exit code 4.
void program_with_another_picture() {
  rt::procedure_scope p;
  p.run(10, [] { rt::print_line(1.0f); });
  p.run(11, [] { rt::record_error(5); });
  p.run(12, [] { rt::print_line(3.0f); });
  p.run(13, [] { rt::end_program(); });
}

TEST(RecordedSessions, AProgramThatDrawsOtherwiseLeavesTheRecording) {
  const std::string path = recording_path("left");
  {
    headless_program program(program_with_an_error, test_support::noon_ms, path);
    error_answered_yes(program);
  }
  const test_support::replay_outcome replayed = test_support::replay_recording(program_with_another_picture, path);
  EXPECT_EQ(replayed.exit_code, rt::exit_code_replay_left);
  std::remove(path.c_str());
}

}  // namespace
