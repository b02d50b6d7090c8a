// Whole games driven through the key buffer and the driven clock, frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/big_text.h"
#include "game/game_state.h"
#include "game/main_flow.h"
#include "game/play_loop.h"
#include "runtime/core/number_text.h"
#include "runtime/core/strings.h"
#include "runtime/graphics/image.h"
#include "runtime/host/input/keyboard.h"
#include "support/expected_screen.h"
#include "support/headless_program.h"

namespace {

using game::ext;
using test_support::expected_screen;
using test_support::headless_program;

constexpr std::uint8_t red = 4;
constexpr std::uint8_t white = 15;
constexpr std::uint8_t magenta = 5;

// Passes the title and chooses "Start Game": the program then waits in its first frame.
void start_game(headless_program& program) {
  ASSERT_TRUE(program.settle());
  program.press(' ');
  ASSERT_TRUE(program.settle());
  const std::uint64_t reads = test_support::clock_reads();
  program.press(13);
  // The game's start time, the first frame's start and its picture, then its wait.
  ASSERT_TRUE(program.run_until([&] { return test_support::clock_reads() >= reads + 4; }));
  program.thaw();
}

// Frames played until the game leaves its frame loop (the first frame counts as 1).
int play_until_the_end(headless_program& program, int limit = 2000) {
  int frames = 1;
  while (frames < limit && program.next_frame()) ++frames;
  return frames;
}

// The player at rest on the floor of tier 1 in lane 3, over a track of floor everywhere.
void stand_on_a_full_floor() {
  for (int slice = 0; slice <= 106; ++slice) {
    for (int lane = 1; lane <= 5; ++lane) {
      for (int tier = 1; tier <= 5; ++tier) game::track_grid(slice, tier, lane) = tier == 1 ? 1 : 0;
    }
  }
  const float y[] = {0, 130, 130, 100, 130};
  for (int i = 1; i <= 4; ++i) game::player_y(i) = y[i];
}

// Big text as the rules draw it: every ink pixel (x, y) of the hidden copy, x 1..300 and y 1..30,
// becomes a radius-1 circle at (2x + 50, 2y + 50 row): the four pixels around its centre.
void add_big_text(expected_screen& fixture, std::string_view line, int row) {
  for (int x = 1; x <= 300; ++x) {
    for (int y = 1; y <= 15; ++y) {
      const std::size_t cell = static_cast<std::size_t>(x / 8);
      if (cell >= line.size() || !test_support::glyph_ink(static_cast<std::uint8_t>(line[cell]), x % 8, y)) continue;
      const int cx = 2 * x + 50;
      const int cy = 2 * y + 50 * row;
      fixture.set(cx - 1, cy, magenta);
      fixture.set(cx + 1, cy, magenta);
      fixture.set(cx, cy - 1, magenta);
      fixture.set(cx, cy + 1, magenta);
    }
  }
}

// A screen of big lines; the hidden copy of the last one stays in the top-left corner.
expected_screen big_text_fixture(std::initializer_list<std::pair<int, std::string_view>> lines) {
  expected_screen fixture;
  std::string_view last;
  for (const auto& [row, line] : lines) {
    add_big_text(fixture, line, row);
    last = line;
  }
  fixture.print(1, 1, last, game::hidden_color);
  return fixture;
}

expected_screen game_over_fixture() {
  return big_text_fixture({{1, " You have failed in your mission"},
                           {2, "To suply the world with the finest"},
                           {3, "         quality Drugs"},
                           {4, "           GAME OVER"},
                           {5, "   Press any key to continue"}});
}

std::string screen_differences(const expected_screen& expected) {
  return test_support::compare_screen(test_support::screen_copy(), expected);
}

// The seconds timer at `ms` of the driven clock: seconds since midnight in steps of 1/18.2.
float timer_at(std::uint64_t ms, std::uint32_t time_of_day_ms = test_support::noon_ms) {
  const ext seconds = ext((time_of_day_ms + ms) % test_support::day_ms) / 1000;
  return static_cast<float>(std::nearbyint(seconds * ext(18.2)) / ext(18.2));
}

// The menu's first item as printed after a game: in white.
bool menu_shown_in(std::uint8_t color) {
  expected_screen items;
  items.print(5, 40, "Start Game", color);
  items.print(20, 40, "quit game", color);
  for (int y = 64; y < 80; ++y) {
    for (int x = 312; x < 392; ++x) {
      if (test_support::screen_pixel(x, y) != items.at(x, y)) return false;
    }
  }
  return test_support::screen_pixel(180, 70) == 1;  // the marker on item 1
}

TEST(PlayLoopTest, GameWithoutInputFallsOutOfTheFloorAndIsLost) {
  // Derivation: the player starts at y 30 and falls 10 a frame over slice 2 (no floor in lane 3)
  // to 130, where the floor of slice 3 holds it. Slice 4 has no floor in lane 3: once the slice
  // tested before the move, whole(track_pos) + 1, is 4, the player falls again and is out at
  // y 220 nine frames later. track_pos grows by the single 0.1 each frame, rounded to single.
  float position = 1;
  int first_fall = 0;
  for (int frame = 1; first_fall == 0; ++frame) {
    if (std::floor(position) + 1 == 4) first_fall = frame;
    position = static_cast<float>(ext(position) + 0.1f);
  }
  const int lost_frame = first_fall + 8;
  float expected_position = 1;
  for (int frame = 1; frame <= lost_frame; ++frame)
    expected_position = static_cast<float>(ext(expected_position) + 0.1f);

  headless_program program(game::main_program);
  start_game(program);
  const int frames = play_until_the_end(program);
  ASSERT_TRUE(program.settle());
  ASSERT_TRUE(program.freeze());
  EXPECT_EQ(frames, lost_frame);
  EXPECT_EQ(frames, 30);
  EXPECT_EQ(game::track_pos, expected_position);
  EXPECT_EQ(static_cast<float>(game::player_y(1)), 220);
  EXPECT_EQ(game::stage_number, 1);

  // The game-over screen, waiting for a key; colour 2 is black now.
  EXPECT_EQ(screen_differences(game_over_fixture()), "");
  EXPECT_EQ(rt::display_image.load()->palette[game::hidden_color] & 0xFFFFFFu, 0u);
  program.press('k');
  ASSERT_TRUE(program.settle());
  EXPECT_TRUE(menu_shown_in(white));
  EXPECT_TRUE(program.dialogs().empty());
}

TEST(PlayLoopTest, FirstFramePicture) {
  headless_program program(game::main_program);
  start_game(program);
  ASSERT_TRUE(program.freeze());
  // The player figure's apex and back corner: the starting values, 10 lower after the first
  // frame's fall (point 4 lies 1.25 deep: 10 / 1.25 = 8 lower). The front corners lie on the
  // edges of the floor block drawn after the figure.
  for (auto [x, y] : {std::pair{320, 250}, {320, 272}}) {
    EXPECT_EQ(test_support::screen_pixel(x, y), 1) << x << "," << y;
  }
  // Score and seconds played in the menu's red on black, then sky down to row 239 and ground
  // from row 240, where nothing else was drawn.
  expected_screen text;
  text.print(1, 1, " 0 ", red);
  text.print(2, 1, " 0 ", red);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 24; ++x) EXPECT_EQ(test_support::screen_pixel(x, y), text.at(x, y)) << x << "," << y;
  }
  for (auto [x, y] : {std::pair{100, 40}, {639, 0}, {320, 200}, {0, 239}, {639, 239}}) {
    EXPECT_EQ(test_support::screen_pixel(x, y), 9) << x << "," << y;
  }
  for (auto [x, y] : {std::pair{0, 240}, {639, 240}, {320, 300}, {10, 479}, {639, 479}}) {
    EXPECT_EQ(test_support::screen_pixel(x, y), 8) << x << "," << y;
  }
}

TEST(PlayLoopTest, TwoLeftPressesPutThePlayerInLaneTwoOneFrameAtATime) {
  headless_program program(game::main_program);
  start_game(program);
  // Both keys wait in the buffer; each frame reads one.
  program.press(rt::key_left);
  program.press(rt::key_left);
  ASSERT_TRUE(program.next_frame());
  ASSERT_TRUE(program.freeze());
  EXPECT_EQ(static_cast<float>(game::player_x(3)), -40);  // still lane 3: -64 < x < 64
  EXPECT_EQ(rt::key_buffer_count(), 1);
  program.thaw();
  ASSERT_TRUE(program.next_frame());
  ASSERT_TRUE(program.freeze());
  EXPECT_EQ(static_cast<float>(game::player_x(3)), -80);  // lane 2: -192 < x < -64
  EXPECT_EQ(static_cast<float>(game::player_x(1)), -120);
  EXPECT_EQ(static_cast<float>(game::player_x(2)), -40);
}

TEST(PlayLoopTest, JumpRisesTenAFrameAndLandsAgain) {
  headless_program program(game::main_program);
  start_game(program);
  ASSERT_TRUE(program.freeze());
  stand_on_a_full_floor();
  program.thaw();
  ASSERT_TRUE(program.next_frame());
  program.press(' ');
  // Up 10 a frame for thirteen frames; the thirteenth passes 120 above the start (0 < 10) and
  // falls back to 10 in the same frame; then down 10 a frame until the floor holds at 130.
  std::vector<float> heights;
  for (int frame = 0; frame < 30; ++frame) {
    ASSERT_TRUE(program.next_frame());
    ASSERT_TRUE(program.freeze());
    heights.push_back(game::player_y(1));
    program.thaw();
  }
  std::vector<float> expected;
  for (int k = 1; k <= 12; ++k) expected.push_back(130 - 10.0f * k);
  for (int y = 10; y <= 130; y += 10) expected.push_back(static_cast<float>(y));
  while (expected.size() < heights.size()) expected.push_back(130);
  EXPECT_EQ(heights, expected);
  ASSERT_TRUE(program.freeze());
  EXPECT_EQ(rt::string_view_of(game::on_ground.desc()), "y");
}

TEST(PlayLoopTest, PickupInTierTwoIsCollectedFromTheFloor) {
  headless_program program(game::main_program);
  start_game(program);
  ASSERT_TRUE(program.freeze());
  stand_on_a_full_floor();
  const float ahead = std::floor(game::track_pos) + 1;
  // The next frame moves to track_pos + 0.1 and tests the slice whole(track_pos) + 1.
  game::track_grid(ahead, 2, 3) = 2;
  game::track_grid(ahead, 3, 3) = 2;
  program.thaw();
  ASSERT_TRUE(program.next_frame());
  ASSERT_TRUE(program.freeze());
  ASSERT_EQ(std::floor(game::track_pos) + 1, ahead);
  EXPECT_EQ(game::score, 1);
  EXPECT_EQ(static_cast<float>(game::track_grid(ahead, 2, 3)), 0);
  EXPECT_EQ(static_cast<float>(game::track_grid(ahead, 3, 3)), 2);  // out of reach from the floor
}

TEST(PlayLoopTest, EscapeReturnsToTheMenuInWhite) {
  headless_program program(game::main_program);
  start_game(program);
  ASSERT_TRUE(program.next_frame());
  program.press(27);
  // The frame that reads Escape is played to its end, and no other.
  EXPECT_TRUE(program.next_frame());
  EXPECT_FALSE(program.next_frame());
  ASSERT_TRUE(program.settle());
  EXPECT_TRUE(menu_shown_in(white));
  ASSERT_TRUE(program.freeze());
  EXPECT_EQ(game::menu_choice, 1);
  EXPECT_EQ(rt::dest_image->fg_color, 15);
}

TEST(PlayLoopTest, RunningBackOutOfStageOneLeadsToStageZeroAndAFall) {
  headless_program program(game::main_program);
  start_game(program);
  ASSERT_TRUE(program.freeze());
  // Just past the start of stage 1, running backwards, with slice 1's wall taken away.
  game::track_pos = 0.3f;
  game::run_speed = -0.5f;
  game::track_grid(1, 2, 3) = 0;
  program.thaw();
  ASSERT_TRUE(program.next_frame());
  ASSERT_TRUE(program.freeze());
  EXPECT_EQ(game::track_pos, static_cast<float>(ext(0.3f) - 0.5f));
  EXPECT_EQ(game::stage_number, 1);  // the frame loop ends after this frame's wait
  program.thaw();
  ASSERT_TRUE(program.next_frame());
  ASSERT_TRUE(program.freeze());
  EXPECT_EQ(game::stage_number, 0);
  EXPECT_EQ(game::track_pos, 92.5f);  // put at 93, then one frame at -0.5
  // Stage 0 has pickups and no blocks at all.
  float blocks = 0;
  for (std::size_t i = 0; i < game::track_grid.size(); ++i) blocks += game::track_grid.data()[i] == 1;
  EXPECT_EQ(blocks, 0);
  program.thaw();
  const int frames = play_until_the_end(program);
  EXPECT_LT(frames, 20);
  ASSERT_TRUE(program.settle());
  ASSERT_TRUE(program.freeze());
  EXPECT_GE(static_cast<float>(game::player_y(1)), 220);
  EXPECT_EQ(game::stage_number, 0);
  EXPECT_EQ(screen_differences(game_over_fixture()), "");
}

// Plays `frames` frames, then puts the player at the end of stage 3 and lets it finish the stage:
// the win screens follow.
void win_after(headless_program& program, int frames) {
  for (int frame = 0; frame < frames; ++frame) ASSERT_TRUE(program.next_frame());
  ASSERT_TRUE(program.freeze());
  // The end of stage 3: its last slices are floor in every lane.
  game::stage_number = 3;
  game::track_pos = 93.95f;
  game::score = 7;
  const float y[] = {0, 130, 130, 100, 130};
  for (int i = 1; i <= 4; ++i) game::player_y(i) = y[i];
  program.thaw();
  EXPECT_TRUE(program.next_frame());  // reaches 94.05
  EXPECT_FALSE(program.next_frame());
  ASSERT_TRUE(program.settle());
}

TEST(PlayLoopTest, WinNeedsThreeKeysAndShowsScoreAndTime) {
  headless_program program(game::main_program);
  start_game(program);
  win_after(program, 5);
  EXPECT_EQ(screen_differences(big_text_fixture({{1, "         You Win!!!!"}, {3, "  Press any key to continue"}})),
            "");

  program.press('a');
  ASSERT_TRUE(program.settle());
  EXPECT_EQ(screen_differences(big_text_fixture({{1, "         You Win!!!!"}, {3, "  Press any key to continue"}})),
            "");

  // Seven frames of 110 ms since the game began: two timer ticks each.
  program.press('b');
  ASSERT_TRUE(program.settle());
  expected_screen results;
  results.print(1, 1, "Your score Was - ", white);
  results.print(1, 18, " 7 ", white);
  results.print(2, 1, "Your Time Was - ", white);
  // The game began at clock 0 and ended after seven frames of 110 ms.
  const float played = static_cast<float>(ext(timer_at(7 * 110)) - timer_at(0));
  results.print(2, 17, std::string(rt::string_view_of(rt::number_to_text(played))) + " ", white);
  EXPECT_EQ(screen_differences(results), "");

  program.press('c');
  ASSERT_TRUE(program.settle());
  EXPECT_TRUE(menu_shown_in(white));
}

TEST(PlayLoopTest, CrashInTheFrameThatWinsShowsBothResults) {
  headless_program program(game::main_program);
  start_game(program);
  ASSERT_TRUE(program.freeze());
  game::stage_number = 3;
  game::track_pos = 93.95f;
  // Falling through the last frame: out of the track as the stage ends.
  const float y[] = {0, 210, 210, 180, 210};
  for (int i = 1; i <= 4; ++i) game::player_y(i) = y[i];
  for (int lane = 1; lane <= 5; ++lane) game::track_grid(95, 1, lane) = 0;
  program.thaw();
  EXPECT_TRUE(program.next_frame());
  EXPECT_FALSE(program.next_frame());
  ASSERT_TRUE(program.settle());
  EXPECT_EQ(screen_differences(big_text_fixture({{1, "         You Win!!!!"}, {3, "  Press any key to continue"}})),
            "");
  for (char key : {'a', 'b', 'c'}) {
    program.press(key);
    ASSERT_TRUE(program.settle());
  }
  EXPECT_EQ(screen_differences(game_over_fixture()), "");
  program.press('d');
  ASSERT_TRUE(program.settle());
  EXPECT_TRUE(menu_shown_in(white));
}

TEST(PlayLoopTest, SubscriptOutOfRangeIsReportedWithTheLineOfItsStatement) {
  headless_program program(game::main_program);
  start_game(program);
  ASSERT_TRUE(program.freeze());
  game::run_speed = 150;  // the next frame moves beyond the last slice
  program.thaw();
  ASSERT_TRUE(program.next_frame());
  ASSERT_TRUE(program.freeze());
  // The first statement to read the grid there is draw_track's test of a block; the dialog's Yes
  // goes on with the next statement.
  ASSERT_FALSE(program.dialogs().empty());
  EXPECT_EQ(program.dialogs().front(),
            "Unhandled Error #9: Line: 162 (in main module)\nSubscript out of range\nContinue?");
}

TEST(PlayLoopTest, GameAcrossMidnightKeepsItsFramesAndMeasuresItsTime) {
  // The timer restarts at 0 at midnight, 300 ms after the game begins.
  const std::uint32_t start_of_day = test_support::day_ms - 300;
  headless_program program(game::main_program, start_of_day);
  start_game(program);
  float position = game::track_pos;
  for (int frame = 2; frame <= 6; ++frame) {
    ASSERT_TRUE(program.next_frame()) << "frame " << frame << " never began";
    ASSERT_TRUE(program.freeze());
    EXPECT_EQ(game::track_pos, static_cast<float>(ext(position) + 0.1f)) << "one step per frame";
    position = game::track_pos;
    program.thaw();
  }
  // The seconds played after midnight: under one second, not a day less.
  ASSERT_TRUE(program.freeze());
  expected_screen text;
  text.print(2, 1, " 0 ", red);
  for (int y = 16; y < 32; ++y) {
    for (int x = 0; x < 24; ++x) EXPECT_EQ(test_support::screen_pixel(x, y), text.at(x, y)) << x << "," << y;
  }
  program.thaw();

  win_after(program, 0);
  program.press('a');
  program.press('b');
  ASSERT_TRUE(program.settle());
  const ext day = 86400;
  const float played = static_cast<float>(ext(timer_at(7 * 110, start_of_day)) - timer_at(0, start_of_day) + day);
  EXPECT_GT(played, 0.7f);
  EXPECT_LT(played, 0.9f);
  expected_screen results;
  results.print(1, 1, "Your score Was - ", white);
  results.print(1, 18, " 7 ", white);
  results.print(2, 1, "Your Time Was - ", white);
  results.print(2, 17, std::string(rt::string_view_of(rt::number_to_text(played))) + " ", white);
  EXPECT_EQ(screen_differences(results), "");
}

}  // namespace
