// The three-dimensional view drawn on the mode-12 screen, run on the test thread.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/game_state.h"
#include "game/track.h"
#include "game/view.h"
#include "runtime/core/numeric.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/text/clear_screen.h"
#include "support/expected_screen.h"
#include "support/headless_program.h"

namespace {

using test_support::expected_screen;

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::set_up_headless_runtime();
    rt::set_screen_mode(12, 0, 0, 0, 0, rt::screen_mode_given);
    game::declare_game_state();
    const float x[] = {0, -40, 40, 0, 0};
    const float y[] = {0, 30, 30, 0, 30};
    for (int i = 1; i <= 4; ++i) {
      game::player_x(i) = x[i];
      game::player_y(i) = y[i];
      game::player_z(i) = i == 4 ? 1.25f : 1.0f;
    }
  }

  static std::vector<std::uint8_t> drawn_track(float position) {
    rt::clear_screen(0, 0, 0);
    game::draw_track(position);
    return test_support::screen_copy();
  }

  static std::vector<std::uint8_t> drawn_block(float depth) {
    rt::clear_screen(0, 0, 0);
    float lane = 3, tier = 1;
    game::draw_block(lane, tier, depth, 4);
    return test_support::screen_copy();
  }

  static bool blank(const std::vector<std::uint8_t>& screen) {
    return std::all_of(screen.begin(), screen.end(), [](std::uint8_t p) { return p == 0; });
  }
};

// Inside the player figure's bounding box only its lines are drawn; they are not compared.
bool inside_the_figure(int x, int y) { return x >= 280 && x <= 360 && y >= 240 && y <= 270; }

TEST_F(ViewTest, FramePictureWithTheStartingValues) {
  game::track_pos = 1;
  game::score = 3;
  float game_start = rt::timer_seconds();
  rt::procedure_scope p;
  game::draw_frame_picture(p, game_start);

  // Sky to row 239, ground from row 240; the score and the seconds in the first text rows, in the
  // screen's foreground colour 15 on black; nothing of the (empty) track.
  expected_screen expected;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) expected.set(x, y, y < 240 ? 9 : 8);
  }
  expected.print(1, 1, " 3 ", 15);
  expected.print(2, 1, " 0 ", 15);
  EXPECT_EQ(test_support::compare_screen(test_support::screen_copy(), expected, inside_the_figure), "");
  for (auto [x, y] : {std::pair{280, 270}, {360, 270}, {320, 240}, {320, 264}}) {
    EXPECT_EQ(test_support::screen_pixel(x, y), 1) << x << "," << y;
  }
  // Between the edges the figure is not filled.
  EXPECT_EQ(test_support::screen_pixel(300, 262), 8);
}

TEST_F(ViewTest, NearFaceCloserThanATenthIsDrawnAtATenth) {
  const auto at_tenth = drawn_block(0.1f);
  EXPECT_FALSE(blank(at_tenth));
  EXPECT_EQ(drawn_block(0.05f), at_tenth);
  EXPECT_EQ(drawn_block(-0.5f), at_tenth);
  EXPECT_NE(drawn_block(0.2f), at_tenth);
}

TEST_F(ViewTest, TrackShowsTheTenSlicesAheadOnly) {
  game::clear_track();
  for (float slice : {93.0f, 104.0f}) game::track_grid(slice, 1, 3) = 1;
  EXPECT_TRUE(blank(drawn_track(93.5f)));
  game::track_grid(94, 1, 3) = 1;
  EXPECT_FALSE(blank(drawn_track(93.5f)));

  game::clear_track();
  game::track_grid(0, 4, 3) = 1;  // slice 0 is drawn only while the position is below 0
  EXPECT_TRUE(blank(drawn_track(0.5f)));
  EXPECT_FALSE(blank(drawn_track(-0.5f)));

  // Lane 0 and tiers 0 and 5 are never drawn.
  game::clear_track();
  for (int slice = 1; slice <= 10; ++slice) {
    game::track_grid(slice, 2, 0) = 1;
    game::track_grid(slice, 0, 3) = 1;
    game::track_grid(slice, 5, 3) = 1;
  }
  EXPECT_TRUE(blank(drawn_track(0.5f)));
}

TEST_F(ViewTest, ColorsByTierAndPickupsGreen) {
  const struct {
    int tier;
    float cell;
    std::uint8_t color;
  } cases[] = {{1, 1, 4}, {3, 1, 14}, {4, 1, 15}, {2, 2, 10}, {4, 2, 10}};
  for (const auto& c : cases) {
    game::clear_track();
    game::track_grid(5, c.tier, 3) = c.cell;
    const auto screen = drawn_track(0.5f);
    std::vector<std::uint8_t> colors(screen);
    std::sort(colors.begin(), colors.end());
    colors.erase(std::unique(colors.begin(), colors.end()), colors.end());
    EXPECT_EQ(colors, (std::vector<std::uint8_t>{0, c.color})) << "tier " << c.tier << " cell " << c.cell;
  }
  // A tier-2 block is drawn black: on the black screen nothing shows.
  game::clear_track();
  game::track_grid(5, 2, 3) = 1;
  EXPECT_TRUE(blank(drawn_track(0.5f)));
}

}  // namespace
