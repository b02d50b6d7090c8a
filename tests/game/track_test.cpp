// Clearing the track and building the three stages, run on the test thread.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "game/arrow_keys.h"
#include "game/game_state.h"
#include "game/player.h"
#include "game/track.h"
#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/core/numeric.h"
#include "runtime/host/input/keyboard.h"
#include "support/headless_program.h"

namespace {

using game::ext;
using game::track_grid;
using cell = std::tuple<int, int, int>;  // slice, tier, lane

class TrackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::set_up_headless_runtime();
    game::declare_game_state();
  }

  void build(float stage) {
    game::clear_track();
    game::build_stage(stage);
  }

  // The pickups build_stage draws from the generator's next 150 numbers: lane, tier, slice.
  static std::set<cell> drawn_pickups() {
    std::set<cell> pickups{{15, 2, 3}};
    for (int i = 0; i < 50; ++i) {
      const int lane = static_cast<int>(std::floor(static_cast<float>(ext(rt::random_single()) * 5))) + 1;
      const int tier = static_cast<int>(std::floor(static_cast<float>(ext(rt::random_single()) * 3))) + 2;
      const int slice = static_cast<int>(std::floor(static_cast<float>(ext(rt::random_single()) * 80))) + 11;
      pickups.insert({slice, tier, lane});
    }
    return pickups;
  }

  static float at(const cell& c) { return track_grid(std::get<0>(c), std::get<1>(c), std::get<2>(c)); }
};

TEST_F(TrackTest, StageZeroHoldsTheDrawnPickupsAndNothingElse) {
  const std::uint32_t seed = rt::random_seed();
  const std::set<cell> pickups = drawn_pickups();
  rt::set_random_seed(seed);
  build(0);
  for (int slice = 0; slice <= 106; ++slice) {
    for (int tier = 0; tier <= 5; ++tier) {
      for (int lane = 0; lane <= 5; ++lane) {
        const float expected = pickups.count({slice, tier, lane}) != 0 ? 2.0f : 0.0f;
        ASSERT_EQ(static_cast<float>(track_grid(slice, tier, lane)), expected) << slice << " " << tier << " " << lane;
      }
    }
  }
}

TEST_F(TrackTest, StageOneBlocks) {
  build(1);
  // Lane 3 has floor on odd slices only: none at slice 2, where a new game starts falling.
  const struct {
    cell c;
    float value;
  } cells[] = {{{2, 1, 3}, 0},  {{3, 1, 3}, 1},  {{4, 1, 3}, 0},  {{4, 1, 1}, 1},  {{4, 1, 4}, 1},  {{14, 1, 2}, 1},
               {{15, 1, 2}, 0}, {{1, 2, 2}, 1},  {{91, 2, 5}, 1}, {{25, 1, 1}, 1}, {{25, 2, 5}, 1}, {{35, 3, 3}, 1},
               {{97, 1, 2}, 1}, {{92, 1, 4}, 1}, {{15, 2, 3}, 2}, {{101, 1, 3}, 0}};
  for (const auto& [c, value] : cells) {
    EXPECT_EQ(at(c), value) << std::get<0>(c) << " " << std::get<1>(c) << " " << std::get<2>(c);
  }
}

TEST_F(TrackTest, StageTwoBlocksOverwriteThePickupsDrawnOnThem) {
  const std::uint32_t seed = rt::random_seed();
  const std::set<cell> pickups = drawn_pickups();
  rt::set_random_seed(seed);
  build(2);
  int overwritten = 0;
  for (const cell& c : pickups) {
    const auto [slice, tier, lane] = c;
    // Tier 3 is solid from slice 10 to 50.
    if (tier == 3 && slice <= 50) {
      EXPECT_EQ(at(c), 1);
      ++overwritten;
    }
  }
  EXPECT_GT(overwritten, 0);
  EXPECT_EQ(at({9, 2, 5}), 1);
  EXPECT_EQ(at({100, 1, 3}), 1);
  EXPECT_EQ(at({101, 1, 3}), 0);
  EXPECT_EQ(at({55, 2, 1}), 1);
  EXPECT_EQ(at({55, 3, 2}), 1);
  EXPECT_EQ(at({57, 3, 1}), 1);
  EXPECT_EQ(at({57, 2, 2}), 1);
  EXPECT_EQ(at({15, 2, 3}), 2);  // no stage puts a block on the fixed pickup
}

TEST_F(TrackTest, StageThreeMovingFloorAndLastStretch) {
  build(3);
  for (int slice = 11; slice <= 55; ++slice) {
    const int lane = (slice - 11) % 5 + 1;
    EXPECT_EQ(at({slice, 1, lane}), 1) << slice;
  }
  EXPECT_EQ(at({11, 2, 4}), 1);
  EXPECT_EQ(at({15, 2, 0}), 1);  // lane 0: never drawn, never felt
  // The last stretch: one lane per slice, floor and ceiling, moving by at most one lane and
  // staying at least ten slices in each lane.
  int previous = game::last_stretch_lane(50);
  int run = 0;
  for (int slice = 50; slice <= 90; ++slice) {
    const int lane = game::last_stretch_lane(static_cast<float>(slice));
    ASSERT_GE(lane, 1);
    ASSERT_LE(lane, 5);
    EXPECT_EQ(at({slice, 1, lane}), 1);
    EXPECT_EQ(at({slice, 3, lane}), 1);
    EXPECT_LE(std::abs(lane - previous), 1);
    if (lane != previous) {
      EXPECT_GE(run, 10) << "lane changed at slice " << slice;
      run = 0;
    }
    ++run;
    previous = lane;
  }
  EXPECT_EQ(game::last_stretch_lane(50), 5);  // where the moving floor ends
}

TEST_F(TrackTest, ClearingLeavesTheZeroIndicesAndRebuildingRestoresPickups) {
  build(1);
  track_grid(0, 1, 1) = 5;
  track_grid(20, 0, 3) = 6;
  track_grid(20, 3, 0) = 7;
  track_grid(15, 2, 3) = 0;  // collected
  game::clear_track();
  for (int slice = 1; slice <= 106; ++slice) {
    for (int tier = 1; tier <= 5; ++tier) {
      for (int lane = 1; lane <= 5; ++lane) ASSERT_EQ(static_cast<float>(track_grid(slice, tier, lane)), 0);
    }
  }
  EXPECT_EQ(static_cast<float>(track_grid(0, 1, 1)), 5);
  EXPECT_EQ(static_cast<float>(track_grid(20, 0, 3)), 6);
  EXPECT_EQ(static_cast<float>(track_grid(20, 3, 0)), 7);
  float stage = 1;
  game::build_stage(stage);
  EXPECT_EQ(static_cast<float>(track_grid(15, 2, 3)), 2);
}

TEST_F(TrackTest, SubscriptOutOfRangeIsErrorNineAndStoresNothing) {
  track_grid(107, 1, 1) = 1;
  EXPECT_EQ(rt::pending_error.load(), 9);
  rt::pending_error.store(0);
  EXPECT_EQ(static_cast<float>(track_grid(0, 0, 0)), 0);
  track_grid(1, -1, 1) = 1;
  EXPECT_EQ(rt::pending_error.load(), 9);
  rt::pending_error.store(0);
  EXPECT_EQ(static_cast<float>(track_grid(0, 0, 0)), 0);
  rt::check_pending.store(0);
}

// A player at full speed follows the last stretch of stage 3, pressing at most one key a frame:
// it steers for the lane that holds the floor of the slice it will stand on, and waits at the
// edge of its lane that lies towards the next change.
TEST_F(TrackTest, LastStretchOfStageThreeCanBeFollowedAtFullSpeed) {
  build(3);
  game::string_var key, going_up, crashed;
  going_up = "n";
  const float start_x[] = {0, 200, 280, 240, 240};
  const float start_y[] = {0, 130, 130, 100, 130};
  for (int i = 1; i <= 4; ++i) {
    game::player_x(i) = start_x[i];
    game::player_y(i) = start_y[i];
    game::player_z(i) = i == 4 ? 1.25f : 1.0f;
  }
  game::track_pos = 49.5f;
  game::run_speed = 0.1f;
  for (int i = 0; i < 16; ++i) {
    key = game::text(game::up_arrow);
    game::handle_play_key(key, game::jump_base_y, going_up);
  }
  ASSERT_GT(game::run_speed, 0.9f);

  // The lane holding the floor of `slice`: `preferred` when it does.
  auto floor_lane = [](float slice, int preferred) {
    if (track_grid(slice, 1, preferred) == 1) return preferred;
    for (int lane = 1; lane <= 5; ++lane) {
      if (track_grid(slice, 1, lane) == 1) return lane;
    }
    return 0;
  };
  auto lane_of = [](float x) { return static_cast<int>(std::floor((x + 384 + 64) / 128)); };
  int frames = 0;
  while (game::track_pos < 90 && crashed != "y" && frames < 200) {
    const float q = std::floor(game::track_pos) + 1;
    const int here = lane_of(game::player_x(3));
    const int target = floor_lane(q, here);
    int next = target;
    for (float ahead = q + 1; ahead <= q + 9 && ahead <= 90 && next == target; ++ahead)
      next = floor_lane(ahead, target);
    const float edge = next < target ? 128.0f * target - 384 - 40 : 128.0f * target - 384 + 40;
    key = game::text("");
    if (here < target || (here == target && game::player_x(3) < edge)) key = game::text(game::right_arrow);
    if (here > target || (here == target && game::player_x(3) > edge)) key = game::text(game::left_arrow);
    if (key != "") game::handle_play_key(key, game::jump_base_y, going_up);
    game::update_jump(going_up, crashed);
    game::track_pos = static_cast<float>(ext(game::track_pos) + game::run_speed);
    game::check_collision(crashed);
    ASSERT_EQ(static_cast<float>(game::player_y(1)), 130) << "fell at " << game::track_pos;
    ++frames;
  }
  EXPECT_TRUE(crashed != "y");
  EXPECT_GE(game::track_pos, 90);
  EXPECT_EQ(rt::pending_error.load(), 0);
}

}  // namespace
