#include "runtime/graphics/lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "draw_fixture.h"
#include "runtime/base/errors.h"
#include "runtime/graphics/coords.h"
#include "runtime/graphics/private/line_clip.h"

namespace {

using draw_test::from_picture;
using draw_test::pixel_set;
using draw_test::test_image;

pixel_set row_span(int y, int x1, int x2) {
  pixel_set out;
  for (int x = x1; x <= x2; ++x) out.insert({x, y});
  return out;
}

TEST(ClipLine, MovesEndsOntoTheRectangleAndCountsTheSkip) {
  struct clip_case {
    const char* what;
    int x1, y1, x2, y2;
    bool visible;
    int ox1, oy1, ox2, oy2, skip;
  };
  // Rectangle (0, 0)-(15, 11). Expected ends worked out from the edge intersections by hand.
  const clip_case cases[] = {
      {"inside stays", 2, 3, 9, 7, true, 2, 3, 9, 7, 0},
      {"one inside point", 4, 4, 4, 4, true, 4, 4, 4, 4, 0},
      {"one outside point", -1, 4, -1, 4, false, 0, 0, 0, 0, 0},
      {"both left", -3, 0, -1, 11, false, 0, 0, 0, 0, 0},
      {"both below", 0, 12, 15, 30, false, 0, 0, 0, 0, 0},
      // y = x + ... misses the corner: x + y = -1 never meets the rectangle.
      {"misses the corner", -6, 5, 5, -6, false, 0, 0, 0, 0, 0},
      // Enters through the right edge at y = 8 (5 steps), leaves through the bottom at x = 12.
      {"both ends moved", 20, 3, 10, 13, true, 15, 8, 12, 11, 5},
      {"vertical through", 3, -4, 3, 20, true, 3, 0, 3, 11, 4},
      {"horizontal right to left", 20, 5, -3, 5, true, 15, 5, 0, 5, 5},
      // Entry at y = 1.25 rounds to 1; the larger movement (x by 5) is the skip.
      {"entry rounded", 20, 0, 0, 5, true, 15, 1, 0, 5, 5},
      // Entries at y = 0.5 and 1.5: halves go to the even row.
      {"half to even down", 16, 0, 12, 2, true, 15, 0, 12, 2, 1},
      {"half to even up", 16, 1, 12, 3, true, 15, 2, 12, 3, 1},
      {"second end only", 5, 5, 5, 40, true, 5, 5, 5, 11, 0},
      // The left edge is met at y = -1 (above), so the top edge is taken: x = -2 + 2 * 2 = 2.
      {"enters at the top", -2, -2, 2, 0, true, 2, 0, 2, 0, 4},
  };
  for (const clip_case& c : cases) {
    rt::clipped_line r = rt::clip_line(c.x1, c.y1, c.x2, c.y2, 0, 0, 15, 11);
    ASSERT_EQ(r.visible, c.visible) << c.what;
    if (!c.visible) continue;
    EXPECT_EQ(r.x1, c.ox1) << c.what;
    EXPECT_EQ(r.y1, c.oy1) << c.what;
    EXPECT_EQ(r.x2, c.ox2) << c.what;
    EXPECT_EQ(r.y2, c.oy2) << c.what;
    EXPECT_EQ(r.skip, c.skip) << c.what;
  }
}

TEST(DrawLine, PixelExactWalks) {
  struct line_case {
    const char* what;
    float x1, y1, x2, y2;
    pixel_set expected;
  };
  const line_case cases[] = {
      {"full row", 0, 0, 15, 0, row_span(0, 0, 15)},
      {"a point to itself", 7, 4, 7, 4, {{7, 4}}},
      {"diagonal", 0, 0, 5, 5, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
      // x-major, step 1/3: rows 0, 0.33, 0.67, 1, 1.33, 1.67, 2 rounded.
      {"shallow", 0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
      {"shallow backwards", 6, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
      // Halves round away from zero: row 0.5 is row 1, row 1.5 is row 2.
      {"half up", 0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},
      {"half from below", 0, 2, 2, 1, {{0, 2}, {1, 2}, {2, 1}}},
      // y-major: columns 0, 0.33, 0.67, 1.
      {"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {"clipped both sides", -5, 3, 20, 3, row_span(3, 0, 15)},
      {"clipped diagonal",
       -3,
       -3,
       20,
       20,
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}}},
      {"entering at the right", 20, 3, 10, 13, {{15, 8}, {14, 9}, {13, 10}, {12, 11}}},
      {"wholly outside", -10, -1, 30, -1, {}},
      // Coordinates are rounded halves to even before the walk: 2.5 -> 2, 3.5 -> 4.
      {"rounded ends", 2.5f, 0.4f, 3.5f, 0.6f, {{2, 0}, {3, 1}, {4, 1}}},
      {"far beyond", -1e20f, 5, 1e20f, 5, row_span(5, 0, 15)},
  };
  for (const line_case& c : cases) {
    test_image image(16, 12);
    rt::draw_line(c.x1, c.y1, c.x2, c.y2, 9, rt::line_shape, 0, rt::line_first_given | rt::line_color_given);
    EXPECT_EQ(image.lit(), c.expected) << c.what << image.picture();
    EXPECT_EQ(image.with(9), image.lit()) << c.what;
  }
}

TEST(DrawLine, ClippingRectangleOfAView) {
  test_image image(16, 12);
  image.record().clip_x1 = 4;
  image.record().clip_y1 = 3;
  image.record().clip_x2 = 10;
  image.record().clip_y2 = 8;
  rt::draw_line(0, 5, 15, 5, 2, rt::line_shape, 0, rt::line_first_given | rt::line_color_given);
  rt::draw_line(0, 0, 15, 15, 3, rt::line_shape, 0, rt::line_first_given | rt::line_color_given);
  pixel_set expected = row_span(5, 4, 10);
  for (int i = 4; i <= 8; ++i) expected.insert({i, i});
  EXPECT_EQ(image.lit(), expected) << image.picture();
}

// Any line drawn wholly inside the image: one pixel per step of the major axis, both ends, and
// every pixel within half a pixel (plus float drift) of the true line.
TEST(DrawLine, RandomLinesStayOnTheTrueLine) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> coordinate(0, 199);
  test_image image(200, 200, 13);
  for (int trial = 0; trial < 300; ++trial) {
    image.fill(0);
    const int x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random), y2 = coordinate(random);
    rt::draw_line(x1, y1, x2, y2, 1, rt::line_shape, 0, rt::line_first_given | rt::line_color_given);
    const pixel_set lit = image.lit();
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    ASSERT_EQ(lit.size(), static_cast<std::size_t>(std::max(dx, dy) + 1));
    EXPECT_TRUE(lit.count({x1, y1}) && lit.count({x2, y2}));
    for (auto [x, y] : lit) {
      if (dx > dy) {
        const double exact = y1 + static_cast<double>(y2 - y1) * (x - x1) / (x2 - x1);
        EXPECT_LE(std::fabs(y - exact), 0.5001) << x1 << "," << y1 << "-" << x2 << "," << y2 << " at " << x;
      } else if (dy > 0) {
        const double exact = x1 + static_cast<double>(x2 - x1) * (y - y1) / (y2 - y1);
        EXPECT_LE(std::fabs(x - exact), 0.5001) << x1 << "," << y1 << "-" << x2 << "," << y2 << " at " << y;
      }
    }
  }
}

// Lines from far outside: nothing is written outside the clipping rectangle and every pixel
// written is within a pixel of the true line.
TEST(DrawLine, RandomFarLinesAreClippedSafely) {
  std::mt19937 random(777);
  std::uniform_real_distribution<float> coordinate(-3000.0f, 3000.0f);
  test_image image(64, 48, 13);
  image.record().clip_x1 = 5;
  image.record().clip_y1 = 7;
  image.record().clip_x2 = 50;
  image.record().clip_y2 = 40;
  for (int trial = 0; trial < 2000; ++trial) {
    image.fill(0);
    const float x1 = std::nearbyint(coordinate(random)), y1 = std::nearbyint(coordinate(random));
    const float x2 = std::nearbyint(coordinate(random)), y2 = std::nearbyint(coordinate(random));
    rt::draw_line(x1, y1, x2, y2, 1, rt::line_shape, 0, rt::line_first_given | rt::line_color_given);
    const double length = std::hypot(x2 - x1, y2 - y1);
    for (auto [x, y] : image.lit()) {
      ASSERT_TRUE(x >= 5 && x <= 50 && y >= 7 && y <= 40) << x << "," << y;
      const double distance = std::fabs((x2 - x1) * (y1 - y) - (x1 - x) * (y2 - y1)) / length;
      EXPECT_LE(distance, 1.5) << x1 << "," << y1 << "-" << x2 << "," << y2 << " at " << x << "," << y;
    }
  }
}

TEST(DrawLine, StylesKeepTheirPhase) {
  // Four on, four off: bits 15-12 and 7-4.
  const int style = 0xF0F0;
  {
    test_image image(32, 2);
    rt::draw_line(0, 0, 31, 0, 1, rt::line_shape, style,
                  rt::line_first_given | rt::line_color_given | rt::line_style_given);
    pixel_set expected;
    for (int x : {0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27}) expected.insert({x, 0});
    EXPECT_EQ(image.lit(), expected) << image.picture();
  }
  {
    // The first point lies 5 pixels off the image: pixel x is pattern position x + 5.
    test_image image(32, 2);
    rt::draw_line(-5, 1, 31, 1, 1, rt::line_shape, style,
                  rt::line_first_given | rt::line_color_given | rt::line_style_given);
    pixel_set expected;
    for (int x = 0; x < 32; ++x)
      if ((x + 5) % 8 < 4) expected.insert({x, 1});
    EXPECT_EQ(image.lit(), expected) << image.picture();
  }
  {
    // Only the low 16 bits of the style count; bit 15 is the first pixel.
    test_image image(20, 1);
    rt::draw_line(0, 0, 19, 0, 1, rt::line_shape, 0x38001,
                  rt::line_first_given | rt::line_color_given | rt::line_style_given);
    EXPECT_EQ(image.lit(), (pixel_set{{0, 0}, {15, 0}, {16, 0}})) << image.picture();
  }
}

TEST(DrawLine, BoxOutlineRestartsTheStyleAtEachCorner) {
  test_image image(10, 8);
  // Two pixels on, fourteen off: each side shows its first two pixels only.
  rt::draw_line(0, 0, 7, 5, 1, rt::box_shape, 0xC000,
                rt::line_first_given | rt::line_color_given | rt::line_style_given);
  EXPECT_EQ(image.lit(), (pixel_set{{0, 0}, {1, 0}, {7, 0}, {7, 1}, {7, 5}, {6, 5}, {0, 5}, {0, 4}}))
      << image.picture();

  test_image solid(10, 8);
  rt::draw_line(6, 4, 1, 1, 1, rt::box_shape, 0, rt::line_first_given | rt::line_color_given);
  EXPECT_EQ(solid.lit(), from_picture({
                             "..........",
                             ".######...",
                             ".#....#...",
                             ".#....#...",
                             ".######...",
                         }))
      << solid.picture();
}

TEST(DrawLine, FilledBoxes) {
  test_image screen(640, 480);
  rt::draw_line(0, 0, 640, 240, 3, rt::filled_box_shape, 0, rt::line_first_given | rt::line_color_given);
  EXPECT_EQ(screen.with(3).size(), 640u * 241u);
  EXPECT_EQ(screen.lit().size(), 640u * 241u);
  EXPECT_EQ(screen.at(639, 240), 3u);
  EXPECT_EQ(screen.at(0, 241), 0u);

  test_image image(8, 6);
  image.record().clip_x1 = 1;
  image.record().clip_y1 = 1;
  image.record().clip_x2 = 5;
  image.record().clip_y2 = 4;
  // Corners in either order, clamped to the clipping rectangle; colour 20 is 4 on 16 colours.
  rt::draw_line(7, 2, 3, -9, 20, rt::filled_box_shape, 0x1234,
                rt::line_first_given | rt::line_color_given | rt::line_style_given);
  EXPECT_EQ(image.with(4), from_picture({
                               "........",
                               "...###..",
                               "...###..",
                           }))
      << image.picture();
  EXPECT_EQ(image.record().draw_color, 20u);
  // Wholly outside the rectangle: nothing.
  image.fill(0);
  rt::draw_line(6, 0, 7, 5, 1, rt::filled_box_shape, 0, rt::line_first_given | rt::line_color_given);
  EXPECT_TRUE(image.lit().empty());
}

TEST(FillRect, ThirtyTwoBitRows) {
  test_image image(4, 3, 32);
  image.fill(0xFF000000u);
  rt::fill_rect(1, 0, 2, 1, 0xFF123456u);
  EXPECT_EQ(image.with(0xFF123456u), (pixel_set{{1, 0}, {2, 0}, {1, 1}, {2, 1}}));
  rt::fill_rect(0, 0, 3, 2, 0x00FFFFFFu);  // alpha 0: nothing
  EXPECT_EQ(image.with(0xFF123456u).size(), 4u);
  // Alpha 128 averages each pixel with what is there.
  rt::fill_rect(0, 1, 1, 2, 0x80224466u);
  EXPECT_EQ(image.at(0, 1), 0xFF112233u);
  EXPECT_EQ(image.at(1, 1), 0xFF1A3C5Eu);  // (0x12+0x22)/2, (0x34+0x44)/2, (0x56+0x66)/2
  image.record().blend_off = 1;
  rt::fill_rect(3, 2, 3, 2, 0x00ABCDEFu);  // blending off: stored as it is
  EXPECT_EQ(image.at(3, 2), 0x00ABCDEFu);
}

TEST(DrawLine, GraphicsCursorChainsAndRelativePoints) {
  test_image image(16, 12);
  image.record().last_x = 1;
  image.record().last_y = 1;
  // Second point only: continue from the cursor.
  rt::draw_line(0, 0, 5, 1, 1, rt::line_shape, 0, rt::line_color_given);
  rt::draw_line(0, 0, 5, 4, 1, rt::line_shape, 0, rt::line_color_given);
  EXPECT_EQ(image.record().last_x, 5.0f);
  EXPECT_EQ(image.record().last_y, 4.0f);
  // Relative second point: from (5, 4) by (-3, 0).
  rt::draw_line(0, 0, -3, 0, 1, rt::line_shape, 0, rt::line_color_given | rt::line_second_relative);
  // Relative first point: from the cursor (2, 4) by (0, 2), then relative second by (0, 3).
  rt::draw_line(0, 2, 0, 3, 1, rt::line_shape, 0,
                rt::line_first_given | rt::line_first_relative | rt::line_second_relative | rt::line_color_given);
  EXPECT_EQ(image.lit(), from_picture({
                             "................",
                             ".#####..........",
                             ".....#..........",
                             ".....#..........",
                             "..####..........",
                             "................",
                             "..#.............",
                             "..#.............",
                             "..#.............",
                             "..#.............",
                         }))
      << image.picture();
  EXPECT_EQ(image.record().last_x, 2.0f);
  EXPECT_EQ(image.record().last_y, 9.0f);
  // Default colour is fg_color and becomes draw_color; an unknown shape only moves the cursor.
  image.fill(0);
  image.record().fg_color = 6;
  rt::draw_line(0, 0, 3, 0, 0, 7, 0, rt::line_first_given);
  EXPECT_TRUE(image.lit().empty());
  EXPECT_EQ(image.record().last_x, 3.0f);
  EXPECT_EQ(image.record().draw_color, 6u);
  rt::draw_line(0, 0, 3, 0, 0, rt::line_shape, 0, rt::line_first_given);
  EXPECT_EQ(image.with(6), row_span(0, 0, 3));
}

TEST(Points, SetResetAndRead) {
  test_image screen(640, 480);
  rt::set_pixel(5, 0, 0, rt::point_relative);
  EXPECT_EQ(screen.lit(), (pixel_set{{325, 240}}));
  EXPECT_EQ(screen.at(325, 240), 15u);
  EXPECT_EQ(screen.record().last_x, 325.0f);
  rt::reset_pixel(0, 0, 0, rt::point_relative);
  EXPECT_TRUE(screen.lit().empty()) << "reset_pixel defaults to bg_color";
  rt::set_pixel(10, 10, 2, rt::point_color_given);
  screen.record().palette[2] = 0;  // the value read is the index, whatever its colour
  EXPECT_EQ(rt::get_pixel(10, 10), 2);
  // Read positions round halves to even: 9.5 and 10.5 are both column 10, 11.5 is column 12.
  EXPECT_EQ(rt::get_pixel(9.5f, 10.4f), 2);
  EXPECT_EQ(rt::get_pixel(10.5f, 9.5f), 2);
  EXPECT_EQ(rt::get_pixel(11.5f, 10), 0);
  EXPECT_EQ(rt::get_pixel(-1, 0), -1);
  EXPECT_EQ(rt::get_pixel(640, 0), -1);
  EXPECT_EQ(screen.record().last_x, 10.0f) << "reads leave the cursor alone";
  rt::set_pixel(-1, 5, 3, rt::point_color_given);  // outside: nothing
  EXPECT_EQ(screen.lit().size(), 1u);
  EXPECT_EQ(screen.record().draw_color, 3u);

  test_image deep(4, 4, 32);
  rt::set_pixel(1, 2, 0xFE010203u, rt::point_color_given);
  EXPECT_EQ(rt::get_pixel(1, 2), 0x00000000FE010203LL) << "a 32-bit read is the unsigned word";
}

TEST(Points, TextImagesAndPendingErrors) {
  test_image image(8, 8);
  image.record().is_text = 1;
  rt::set_pixel(1, 1, 1, rt::point_color_given);
  EXPECT_EQ(rt::pending_error.load(), 5);
  rt::pending_error.store(0);
  EXPECT_EQ(rt::get_pixel(1, 1), 0);
  EXPECT_EQ(rt::pending_error.load(), 5);
  rt::pending_error.store(0);
  rt::draw_line(0, 0, 5, 5, 1, rt::line_shape, 0, rt::line_first_given);
  EXPECT_EQ(rt::pending_error.load(), 5);
  EXPECT_TRUE(image.lit().empty());
  EXPECT_EQ(image.record().last_x, 4.0f) << "the cursor stays";

  image.record().is_text = 0;
  rt::pending_error.store(7);
  rt::set_pixel(1, 1, 1, rt::point_color_given);
  rt::draw_line(0, 0, 5, 5, 1, rt::filled_box_shape, 0, rt::line_first_given);
  EXPECT_EQ(rt::get_pixel(1, 1), 0);
  EXPECT_TRUE(image.lit().empty());
  EXPECT_EQ(image.record().last_x, 4.0f);
  EXPECT_EQ(rt::pending_error.load(), 7);
}

}  // namespace
