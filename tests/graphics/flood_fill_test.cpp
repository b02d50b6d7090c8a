#include "runtime/graphics/flood_fill.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "draw_fixture.h"
#include "runtime/base/errors.h"
#include "runtime/graphics/circle.h"
#include "runtime/graphics/private/draw_fill_storage.h"

namespace {

using draw_test::from_picture;
using draw_test::pixel_set;
using draw_test::test_image;

constexpr int colours = rt::fill_colour_given | rt::fill_border_given;

bool map_is_clear(const rt::draw::fill_storage& storage) {
  return std::all_of(storage.visited.begin(), storage.visited.end(), [](std::uint8_t v) { return v == 0; });
}

// Paints '#' as `wall`, '.' as 0 and a digit as its value.
void paint(test_image& image, const std::vector<std::string>& rows, std::uint32_t wall) {
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      const char c = rows[y][x];
      image.put(static_cast<int>(x), static_cast<int>(y), c == '#' ? wall : c == '.' ? 0 : c - '0');
    }
}

TEST(FloodFill, FillsTheInsideOfACircleAndErasesADisc) {
  test_image image(101, 101);
  rt::draw_circle(50, 50, 20, 1, 0, 0, 0, rt::circle_colour_given);
  const pixel_set outline = image.lit();
  rt::flood_fill(50, 50, 1, 0, rt::fill_colour_given);  // border defaults to the fill colour
  // Every row between the outline's leftmost and rightmost pixels is solid, nothing outside.
  pixel_set expected;
  for (int y = 0; y < 101; ++y) {
    int left = 101, right = -1;
    for (auto [x, oy] : outline)
      if (oy == y) left = std::min(left, x), right = std::max(right, x);
    for (int x = left; x <= right; ++x) expected.insert({x, y});
  }
  EXPECT_EQ(image.lit(), expected);
  EXPECT_TRUE(map_is_clear(rt::draw::palette_fill_storage()));

  // Colour 0 with border 0 on a disc of colour 1 surrounded by 0: the disc goes.
  rt::flood_fill(50, 50, 0, 0, rt::fill_colour_given);
  EXPECT_TRUE(image.lit().empty());
  EXPECT_TRUE(map_is_clear(rt::draw::palette_fill_storage()));
}

TEST(FloodFill, MazeWithWallsAndAPassThroughPixel) {
  test_image image(10, 6);
  paint(image,
        {
            "..#......#",
            "..#.####.#",
            "###.#..#.#",
            "...3#..#.#",
            "##.######.",
            "..........",
        },
        2);
  rt::flood_fill(3, 0, 3, 2, colours);
  // The pixel at (3, 3) already has the fill colour: the fill passes through it to the rooms
  // below. The closed room and the top-left corner stay 0.
  EXPECT_EQ(image.with(3), from_picture({
                               "...######.",
                               "...#....#.",
                               "...#....#.",
                               "####....#.",
                               "..#......#",
                               "##########",
                           }));
  EXPECT_EQ(image.with(0), from_picture({"##", "##", ".....##", ".....##"}));
  EXPECT_EQ(image.record().draw_color, 3u);
}

TEST(FloodFill, StopsAtTheClippingRectangleAndOnTheBorder) {
  test_image image(10, 6);
  image.record().clip_x1 = 2;
  image.record().clip_y1 = 1;
  image.record().clip_x2 = 6;
  image.record().clip_y2 = 4;
  rt::flood_fill(3, 2, 4, 9, colours);
  EXPECT_EQ(image.lit(), from_picture({"", "..#####", "..#####", "..#####", "..#####"}));

  // Seed outside the rectangle: nothing, but cursor and draw_color are updated.
  image.fill(0);
  rt::flood_fill(8, 2, 5, 9, colours);
  EXPECT_TRUE(image.lit().empty());
  EXPECT_EQ(image.record().last_x, 8.0f);
  EXPECT_EQ(image.record().draw_color, 5u);
  // Seed on the border colour: nothing.
  image.put(4, 3, 9);
  rt::flood_fill(4, 3, 6, 9, colours);
  EXPECT_EQ(image.lit(), (pixel_set{{4, 3}}));
  EXPECT_EQ(image.record().draw_color, 6u);
  // Colours are masked: 17 fills with 1 up to border 25 = 9.
  rt::flood_fill(-1, -1, 17, 25, colours | rt::fill_relative);  // from (4, 3) by (-1, -1)
  EXPECT_EQ(image.with(1).size(), 5u * 4u - 1u);
  EXPECT_EQ(image.record().draw_color, 1u);
  EXPECT_EQ(image.record().last_x, 3.0f);
}

TEST(FloodFill, ThirtyTwoBitImages) {
  {
    test_image image(6, 4, 32);
    image.record().blend_off = 1;
    image.fill(0xFF000000u);
    for (int y = 0; y < 4; ++y) image.put(3, y, 0xFF0000FFu);
    rt::flood_fill(0, 0, 0x11223344u, 0xFF0000FFu, colours);
    EXPECT_EQ(image.with(0x11223344u), from_picture({"###", "###", "###", "###"}));
    EXPECT_EQ(image.with(0xFF000000u).size(), 8u);
  }
  {
    // Blending: each pixel is blended once, and the border test looks at the colour before the
    // fill, so a border equal to the blended result does not stop it.
    test_image image(5, 4, 32);
    image.fill(0xFF000000u);
    rt::flood_fill(2, 2, 0x80FEFEFEu, 0xFF7F7F7Fu, colours);
    EXPECT_EQ(image.with(0xFF7F7F7Fu).size(), 20u) << std::hex << image.at(0, 0);
    EXPECT_TRUE(map_is_clear(rt::draw::colour_fill_storage()));
  }
}

TEST(FloodFill, ErrorsTilesAndPendingErrors) {
  test_image image(4, 4);
  image.record().is_text = 1;
  rt::flood_fill(1, 1, 3, 0, rt::fill_colour_given);
  EXPECT_EQ(rt::pending_error.load(), 5);
  rt::pending_error.store(0);
  image.record().is_text = 0;
  rt::flood_fill(1, 1, 3, 0, rt::fill_colour_given | rt::fill_tile_given);
  EXPECT_TRUE(image.lit().empty());
  rt::pending_error.store(4);
  rt::flood_fill(1, 1, 3, 0, rt::fill_colour_given);
  EXPECT_TRUE(image.lit().empty());
  EXPECT_EQ(image.record().last_x, 2.0f);
}

// A whole 1024 x 1024 image: larger than the first visited map, which is replaced.
TEST(FloodFill, WholeLargeImage) {
  test_image image(1024, 1024, 13);
  rt::flood_fill(512, 512, 9, 1, colours);
  EXPECT_EQ(image.count(9), 1024u * 1024u);
  const rt::draw::fill_storage& storage = rt::draw::palette_fill_storage();
  EXPECT_GE(storage.visited.size(), 1024u * 1024u);
  EXPECT_TRUE(map_is_clear(storage));
  // The same image filled back, from a corner.
  rt::flood_fill(1023, 0, 0, 1, colours);
  EXPECT_EQ(image.count(0), 1024u * 1024u);
}

// A maze whose paths branch like an H-tree: 2^17 dead ends, all at the same distance from the
// root, so one round of the breadth-first walk holds 131,072 pixels, twice the first frontier.
// Nodes sit on even pixels and paths run through the odd pixels between them, with walls
// everywhere else, so pixels touch only along the tree.
class h_tree {
 public:
  explicit h_tree(test_image& image) : image_(image) {}
  // Node rectangle [x0, x0 + w) x [y0, y0 + h), both sides 2^k - 1; splits alternate x and y.
  void build(int x0, int y0, int w, int h, bool split_x) {
    const int cx = x0 + w / 2, cy = y0 + h / 2;
    open(cx, cy, cx, cy);
    if (w == 1 && h == 1) return;
    if (split_x) {
      const int half = (w - 1) / 2;
      open(x0 + half / 2, cy, cx + 1 + half / 2, cy);
      build(x0, y0, half, h, false);
      build(cx + 1, y0, half, h, false);
    } else {
      const int half = (h - 1) / 2;
      open(cx, y0 + half / 2, cx, cy + 1 + half / 2);
      build(x0, y0, w, half, true);
      build(x0, cy + 1, w, half, true);
    }
  }
  std::size_t opened = 0;

 private:
  void open(int ax, int ay, int bx, int by) {  // node coordinates, ax <= bx, ay <= by
    for (int y = 2 * ay; y <= 2 * by; ++y)
      for (int x = 2 * ax; x <= 2 * bx; ++x)
        if (image_.at(x, y) != 0) {
          image_.put(x, y, 0);
          ++opened;
        }
  }
  test_image& image_;
};

TEST(FloodFill, BranchingMazeGrowsTheFrontiers) {
  constexpr int nodes_w = 1023, nodes_h = 511;
  test_image image(2 * nodes_w - 1, 2 * nodes_h - 1, 13);
  image.fill(2);
  h_tree maze(image);
  maze.build(0, 0, nodes_w, nodes_h, true);
  const std::size_t walls = image.count(2);

  rt::flood_fill(2 * (nodes_w / 2), 2 * (nodes_h / 2), 7, 2, colours);
  EXPECT_EQ(image.count(7), maze.opened);
  EXPECT_EQ(image.count(0), 0u) << "every path pixel is reached";
  EXPECT_EQ(image.count(2), walls);
  const rt::draw::fill_storage& storage = rt::draw::palette_fill_storage();
  EXPECT_GE(std::max(storage.current.capacity(), storage.next.capacity()), std::size_t{131072});
  EXPECT_TRUE(map_is_clear(storage));
}

}  // namespace
