#include "runtime/graphics/flood_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "draw_fixture.h"
#include "runtime/base/errors.h"
#include "runtime/graphics/circle.h"
#include "runtime/graphics/private/draw_blend.h"
#include "runtime/graphics/private/draw_fill_storage.h"

namespace {

using draw_test::from_picture;
using draw_test::pixel_set;
using draw_test::test_image;

constexpr int colors = rt::fill_color_given | rt::fill_border_given;

bool map_is_clear(const rt::draw::fill_storage& storage) {
  return std::all_of(storage.visited.begin(), storage.visited.end(), [](std::uint8_t v) { return v == 0; });
}

// The pixels of an image, row by row.
std::vector<std::uint32_t> pixels_of(const test_image& image) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) out.push_back(image.at(x, y));
  return out;
}

// The plain breadth-first fill, pixel by pixel, kept as the reference the run-time's fill must
// match: the seed, then every pixel reached from a filled one through its four neighbours that
// lies inside the clipping rectangle and is not of the border colour. `paint` gives a filled
// pixel's new value from its old one. Returns the pixels after the fill.
std::vector<std::uint32_t> reference_fill(const test_image& image, int seed_x, int seed_y, std::uint32_t border,
                                          const std::function<std::uint32_t(std::uint32_t)>& paint) {
  std::vector<std::uint32_t> pixels = pixels_of(image);
  const rt::image_record& r = const_cast<test_image&>(image).record();
  const int width = image.width();
  if (seed_x < r.clip_x1 || seed_x > r.clip_x2 || seed_y < r.clip_y1 || seed_y > r.clip_y2) return pixels;
  if (pixels[seed_y * width + seed_x] == border) return pixels;
  std::vector<bool> visited(pixels.size(), false);
  std::vector<std::pair<int, int>> frontier{{seed_x, seed_y}};
  visited[seed_y * width + seed_x] = true;
  pixels[seed_y * width + seed_x] = paint(pixels[seed_y * width + seed_x]);
  while (!frontier.empty()) {
    std::vector<std::pair<int, int>> next;
    for (auto [fx, fy] : frontier) {
      for (auto [dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
        const int x = fx + dx, y = fy + dy;
        if (x < r.clip_x1 || x > r.clip_x2 || y < r.clip_y1 || y > r.clip_y2) continue;
        const std::size_t at = static_cast<std::size_t>(y) * width + x;
        if (visited[at]) continue;
        visited[at] = true;
        if (pixels[at] == border) continue;
        pixels[at] = paint(pixels[at]);
        next.push_back({x, y});
      }
    }
    frontier.swap(next);
  }
  return pixels;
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
  rt::draw_circle(50, 50, 20, 1, 0, 0, 0, rt::circle_color_given);
  const pixel_set outline = image.lit();
  rt::flood_fill(50, 50, 1, 0, rt::fill_color_given);  // border defaults to the fill colour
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
  rt::flood_fill(50, 50, 0, 0, rt::fill_color_given);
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
  rt::flood_fill(3, 0, 3, 2, colors);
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
  rt::flood_fill(3, 2, 4, 9, colors);
  EXPECT_EQ(image.lit(), from_picture({"", "..#####", "..#####", "..#####", "..#####"}));

  // Seed outside the rectangle: nothing, but cursor and draw_color are updated.
  image.fill(0);
  rt::flood_fill(8, 2, 5, 9, colors);
  EXPECT_TRUE(image.lit().empty());
  EXPECT_EQ(image.record().last_x, 8.0f);
  EXPECT_EQ(image.record().draw_color, 5u);
  // Seed on the border colour: nothing.
  image.put(4, 3, 9);
  rt::flood_fill(4, 3, 6, 9, colors);
  EXPECT_EQ(image.lit(), (pixel_set{{4, 3}}));
  EXPECT_EQ(image.record().draw_color, 6u);
  // Colours are masked: 17 fills with 1 up to border 25 = 9.
  rt::flood_fill(-1, -1, 17, 25, colors | rt::fill_relative);  // from (4, 3) by (-1, -1)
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
    rt::flood_fill(0, 0, 0x11223344u, 0xFF0000FFu, colors);
    EXPECT_EQ(image.with(0x11223344u), from_picture({"###", "###", "###", "###"}));
    EXPECT_EQ(image.with(0xFF000000u).size(), 8u);
  }
  {
    // Blending: each pixel is blended once, and the border test looks at the colour before the
    // fill, so a border equal to the blended result does not stop it.
    test_image image(5, 4, 32);
    image.fill(0xFF000000u);
    rt::flood_fill(2, 2, 0x80FEFEFEu, 0xFF7F7F7Fu, colors);
    EXPECT_EQ(image.with(0xFF7F7F7Fu).size(), 20u) << std::hex << image.at(0, 0);
    EXPECT_TRUE(map_is_clear(rt::draw::color_fill_storage()));
  }
}

TEST(FloodFill, ErrorsTilesAndPendingErrors) {
  test_image image(4, 4);
  image.record().is_text = 1;
  rt::flood_fill(1, 1, 3, 0, rt::fill_color_given);
  EXPECT_EQ(rt::pending_error.load(), 5);
  rt::pending_error.store(0);
  image.record().is_text = 0;
  rt::flood_fill(1, 1, 3, 0, rt::fill_color_given | rt::fill_tile_given);
  EXPECT_TRUE(image.lit().empty());
  rt::pending_error.store(4);
  rt::flood_fill(1, 1, 3, 0, rt::fill_color_given);
  EXPECT_TRUE(image.lit().empty());
  EXPECT_EQ(image.record().last_x, 2.0f);
}

// A whole 1024 x 1024 image: larger than the first visited map, which is replaced.
TEST(FloodFill, WholeLargeImage) {
  test_image image(1024, 1024, 13);
  rt::flood_fill(512, 512, 9, 1, colors);
  EXPECT_EQ(image.count(9), 1024u * 1024u);
  const rt::draw::fill_storage& storage = rt::draw::palette_fill_storage();
  EXPECT_GE(storage.visited.size(), 1024u * 1024u);
  EXPECT_TRUE(map_is_clear(storage));
  // The same image filled back, from a corner.
  rt::flood_fill(1023, 0, 0, 1, colors);
  EXPECT_EQ(image.count(0), 1024u * 1024u);
}

// A maze whose paths branch like an H-tree: 2^17 dead ends, all at the same distance from the
// root (one round of a breadth-first walk would hold 131,072 pixels), and runs of every length
// from one pixel up, joined end to end and side by side. Nodes sit on even pixels and paths run through the odd pixels
// between them, with walls everywhere else, so pixels touch only along the tree.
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

TEST(FloodFill, BranchingMazeSamePixelsAsTheBreadthFirstFill) {
  constexpr int nodes_w = 1023, nodes_h = 511;
  test_image image(2 * nodes_w - 1, 2 * nodes_h - 1, 13);
  image.fill(2);
  h_tree maze(image);
  maze.build(0, 0, nodes_w, nodes_h, true);
  const std::size_t walls = image.count(2);

  const int seed_x = 2 * (nodes_w / 2), seed_y = 2 * (nodes_h / 2);
  const std::vector<std::uint32_t> expected =
      reference_fill(image, seed_x, seed_y, 2, [](std::uint32_t) { return 7u; });
  rt::flood_fill(seed_x, seed_y, 7, 2, colors);
  EXPECT_EQ(image.count(7), maze.opened);
  EXPECT_EQ(image.count(0), 0u) << "every path pixel is reached";
  EXPECT_EQ(image.count(2), walls);
  EXPECT_TRUE(pixels_of(image) == expected) << "same pixels as the breadth-first fill";
  EXPECT_TRUE(map_is_clear(rt::draw::palette_fill_storage()));
}

// A comb: one open row above a row of teeth, every other pixel open. The run along the top row
// finds 2,048 separate runs below it, each of which adds two spans: the stack grows past its first
// size and the fill still reaches every tooth.
TEST(FloodFill, ManyRunsGrowTheSpanStack) {
  constexpr int width = 4096;
  test_image image(width, 3);
  for (int x = 0; x < width; ++x) {
    image.put(x, 1, x % 2 == 0 ? 0 : 2);
    image.put(x, 2, 2);
  }
  rt::flood_fill(5, 0, 7, 2, colors);
  EXPECT_EQ(image.count(7), std::size_t{width + width / 2});
  const rt::draw::fill_storage& storage = rt::draw::palette_fill_storage();
  EXPECT_GT(storage.spans.capacity(), rt::draw::span_stack_start);
  EXPECT_TRUE(map_is_clear(storage));
}

// The scan-line fill against the breadth-first reference on random pictures: palette images of
// a few colours with random walls, random clipping rectangles, seeds anywhere (on the border
// colour and outside the rectangle too), fill colours that already occur in the region; and
// 32-bit images, blended (each pixel blended exactly once) and not.
TEST(FloodFill, SamePixelsAsTheBreadthFirstFillOnRandomMazes) {
  std::mt19937 random(12345);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  struct kind {
    int mode;
    bool blend;
  };
  for (const kind k : {kind{12, false}, kind{13, false}, kind{32, false}, kind{32, true}}) {
    for (int round = 0; round < 400; ++round) {
      SCOPED_TRACE("mode " + std::to_string(k.mode) + " blend " + std::to_string(k.blend) + " round " +
                   std::to_string(round));
      const int width = 1 + below(70), height = 1 + below(50);
      test_image image(width, height, k.mode);
      image.record().blend_off = k.blend ? 0 : 1;
      // Colours: a small set, so walls, fill and border meet; 32-bit words with varied alpha.
      static constexpr std::uint32_t words[4] = {0xFF000000u, 0x80FF0000u, 0xFF00FF00u, 0x00000000u};
      const auto color = [&](int i) { return k.mode == 32 ? words[i] : static_cast<std::uint32_t>(i); };
      const int wall_percent = 20 + below(50);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.put(x, y, color(below(100) < wall_percent ? 1 : below(4)));
      rt::image_record& r = image.record();
      if (below(3) == 0) {
        r.clip_x1 = below(width);
        r.clip_x2 = r.clip_x1 + below(width - r.clip_x1);
        r.clip_y1 = below(height);
        r.clip_y2 = r.clip_y1 + below(height - r.clip_y1);
      }
      const int seed_x = below(width), seed_y = below(height);
      const std::uint32_t fill =
          k.mode == 32 ? 0x40123456u + static_cast<std::uint32_t>(below(2)) * 0xBF000000u : color(below(4));
      const std::uint32_t border = color(below(4));
      const std::function<std::uint32_t(std::uint32_t)> paint =
          k.blend ? std::function<std::uint32_t(std::uint32_t)>(
                        [fill](std::uint32_t old) { return rt::draw::blend_over(old, fill); })
                  : [fill](std::uint32_t) { return fill; };
      const std::vector<std::uint32_t> expected = reference_fill(image, seed_x, seed_y, border, paint);
      rt::flood_fill(static_cast<float>(seed_x), static_cast<float>(seed_y), fill, border, colors);
      ASSERT_TRUE(pixels_of(image) == expected) << image.picture();
    }
  }
  EXPECT_TRUE(map_is_clear(rt::draw::palette_fill_storage()));
  EXPECT_TRUE(map_is_clear(rt::draw::color_fill_storage()));
}

}  // namespace
