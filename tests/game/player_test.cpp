// Player control, jumping and collisions, run on the test thread.
#include <gtest/gtest.h>

#include "game/arrow_keys.h"
#include "game/game_state.h"
#include "game/player.h"
#include "game/track.h"
#include "runtime/base/errors.h"
#include "support/headless_program.h"

namespace {

using game::ext;
using game::player_x;
using game::player_y;
using game::string_var;
using game::track_grid;

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::set_up_headless_runtime();
    game::declare_game_state();
    // The starting values of a game, resting on the floor of lane 3.
    const float x[] = {0, -40, 40, 0, 0};
    const float y[] = {0, 130, 130, 100, 130};
    for (int i = 1; i <= 4; ++i) {
      player_x(i) = x[i];
      player_y(i) = y[i];
      game::player_z(i) = i == 4 ? 1.25f : 1.0f;
    }
    game::track_pos = 4.5f;  // the slice tested is 5
    game::run_speed = 0.1f;
    going_up = "n";
  }

  void press(const char* key_text) { press(rt::string_from_text(key_text)); }
  void press(rt::string_desc* key_value) {
    key = key_value;
    game::handle_play_key(key, game::jump_base_y, going_up);
  }
  // An arrow key as read_key gives it: character 0 and the scan code's character.
  static rt::string_desc* arrow(const char* code) {
    return rt::string_concat(game::chr(0), rt::string_from_text(code));
  }

  string_var key, going_up, crashed;
};

TEST_F(PlayerTest, SpeedStepsStopAtTheSingleLimits) {
  // Up: sixteen steps of the single 0.05 from 0.1 reach just above 0.9; further steps are refused.
  float expected = 0.1f;
  for (int i = 0; i < 16; ++i) expected = static_cast<float>(ext(expected) + 0.05f);
  for (int i = 0; i < 20; ++i) press(arrow(game::up_arrow));
  EXPECT_FLOAT_EQ(game::run_speed, 0.9000002f);
  EXPECT_EQ(game::run_speed, expected);

  game::run_speed = 0.1f;
  expected = 0.1f;
  for (int i = 0; i < 20; ++i) expected = static_cast<float>(ext(expected) - 0.05f);
  for (int i = 0; i < 25; ++i) press(arrow(game::down_arrow));
  EXPECT_EQ(game::run_speed, expected);
  EXPECT_FLOAT_EQ(game::run_speed, -0.9000002f);
}

TEST_F(PlayerTest, SidewaysStepsStopAtTheEdges) {
  for (int i = 0; i < 10; ++i) press(game::left_arrow);
  EXPECT_EQ(static_cast<float>(player_x(1)), -320);
  EXPECT_EQ(static_cast<float>(player_x(3)), -280);
  for (int i = 0; i < 20; ++i) press(game::right_arrow);
  EXPECT_EQ(static_cast<float>(player_x(2)), 320);
  EXPECT_EQ(static_cast<float>(player_x(3)), 280);
  EXPECT_EQ(static_cast<float>(player_x(4)), 280);
}

TEST_F(PlayerTest, ExtendedKeysAreShortenedInPlace) {
  key = rt::string_concat(game::chr(0), game::text(game::left_arrow));
  game::handle_play_key(key, game::jump_base_y, going_up);
  EXPECT_EQ(rt::string_view_of(key), game::left_arrow);
  EXPECT_EQ(static_cast<float>(player_x(3)), -40);
}

TEST_F(PlayerTest, JumpStartsOnlyWhenOnGroundAllowsIt) {
  for (const char* ground : {"", "y"}) {
    game::on_ground = rt::string_from_text(ground);
    going_up = "n";
    press(" ");
    EXPECT_TRUE(going_up == "y") << "on_ground \"" << ground << "\"";
    EXPECT_TRUE(game::on_ground == "n");
    EXPECT_EQ(game::jump_base_y, 130);
  }
  going_up = "n";
  press(" ");
  EXPECT_TRUE(going_up == "n");
}

TEST_F(PlayerTest, CollisionsWithTheSliceAhead) {
  struct {
    float y1;
    int tier1, tier2, tier3;  // cells of slice 5, lane 3
    bool crash;
    float score;
  } cases[] = {
      {130, 1, 0, 0, false, 0},  // resting on the floor
      {130, 1, 1, 0, true, 0},   // a tier-2 wall must be jumped
      {140, 1, 0, 0, true, 0},   // one frame unsupported: the floor is touched
      {130, 1, 2, 0, false, 1},  // a tier-2 pickup is reached from the floor
      {130, 1, 0, 2, false, 0},  // a tier-3 pickup is not
      {50, 0, 0, 2, false, 1},   // standing on tier-2 blocks, it is
      {50, 0, 0, 1, true, 0},
  };
  for (const auto& c : cases) {
    game::clear_track();
    track_grid(5, 1, 3) = c.tier1;
    track_grid(5, 2, 3) = c.tier2;
    track_grid(5, 3, 3) = c.tier3;
    for (int i = 1; i <= 4; ++i) player_y(i) = c.y1 - (i == 3 ? 30 : 0);
    game::score = 0;
    crashed = "n";
    game::check_collision(crashed);
    EXPECT_EQ(crashed == "y", c.crash) << "y1 " << c.y1 << " cells " << c.tier1 << c.tier2 << c.tier3;
    EXPECT_EQ(game::score, c.score) << "y1 " << c.y1;
    if (c.score > 0) {
      EXPECT_EQ(static_cast<float>(track_grid(5, c.y1 == 130 ? 2 : 3, 3)), 0);
    }
  }
  // The lane is decided by point 3 alone: a block in lane 4 is not felt from lane 3.
  game::clear_track();
  track_grid(5, 2, 4) = 1;
  player_x(3) = 40;
  crashed = "n";
  game::check_collision(crashed);
  EXPECT_TRUE(crashed == "n");
}

TEST_F(PlayerTest, FallingAndSupport) {
  game::clear_track();
  track_grid(5, 1, 3) = 1;
  game::update_jump(going_up, crashed);
  EXPECT_EQ(static_cast<float>(player_y(1)), 130);  // held by the floor
  EXPECT_TRUE(game::on_ground == "y");

  track_grid(5, 1, 3) = 0;
  for (int frame = 1; frame <= 9; ++frame) {
    game::update_jump(going_up, crashed);
    EXPECT_TRUE(game::on_ground == (frame < 9 ? "n" : "y"));
    EXPECT_EQ(crashed == "y", frame == 9);
  }
  EXPECT_EQ(static_cast<float>(player_y(1)), 220);  // out of the track: lost, although "on ground"
  EXPECT_EQ(rt::pending_error.load(), 0);
}

}  // namespace
