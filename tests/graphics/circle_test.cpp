#include "runtime/graphics/circle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "runtime/base/errors.h"
#include "runtime/graphics/coords.h"
#include "runtime/graphics/private/circle_unbounded.h"

namespace {

using draw_test::from_picture;
using draw_test::pixel_set;
using draw_test::test_image;

constexpr double pi = 3.141592653589793;
constexpr int color_only = rt::circle_color_given;
constexpr int arc = rt::circle_color_given | rt::circle_start_given | rt::circle_end_given;

void circle(double x, double y, double r, double start = 0, double end = 0, int given = color_only) {
  rt::draw_circle(x, y, r, 1, start, end, 0, given);
}

pixel_set shifted(const pixel_set& set, int dx, int dy) {
  pixel_set out;
  for (auto [x, y] : set) out.insert({x + dx, y + dy});
  return out;
}

TEST(Circle, SmallCirclesPixelExact) {
  struct small_case {
    const char* what;
    double radius, start, end;
    int given;
    std::vector<std::string> picture;  // 7 x 7 around the centre (3, 3)
  };
  const small_case cases[] = {
      {"radius 0: the centre only", 0, 0, 0, color_only, {"", "", "", "...#"}},
      // n = 2 steps of 45 degrees: (1, 0), then (1, -1) and (0, -1) are each within a pixel of
      // the last point plotted, so only (0, -1) follows.
      {"radius 1: four neighbours, not the centre", 1, 0, 0, color_only, {"", "", "...#", "..#.#", "...#"}},
      // n = 3 steps of 30 degrees: (2, 0), (2, -1) held, (1, -2) makes it plot, (0, -2) makes
      // (1, -2) plot, (0, -2) plotted last.
      {"radius 2", 2, 0, 0, color_only, {"", "..###", ".#...#", ".#...#", ".#...#", "..###"}},
      {"arc 0 to pi/2: the upper-right quarter", 2, 0, pi / 2, arc, {"", "...##", ".....#", ".....#"}},
      // Start line to (0, -1) (trunc(2 - 0.5) = 1), end line to (-1, 0) (trunc(-2 + 0.5) = -1).
      // The point (1, -2) is plotted late, with the counters of the step at pi/2 (accumulated
      // to just above it), so its first mirror (1, -2) passes as well.
      {"arc -pi/2 to -pi: upper-left quarter with radius lines", 2, -pi / 2, -pi, arc, {"", "..###", ".#.#", ".###"}},
      {"start 5.5, end 0.5: the short arc through angle 0", 2, 5.5, 0.5, arc, {"", "", "", ".....#"}},
  };
  for (const small_case& c : cases) {
    test_image image(7, 7);
    circle(3, 3, c.radius, c.start, c.end, c.given);
    EXPECT_EQ(image.lit(), from_picture(c.picture)) << c.what << image.picture();
  }
}

// Properties every drawn full circle must have, derived from the geometry alone: the four
// extreme points, the exact bounding box, mirror symmetry, a closed 8-connected outline and
// every pixel near the true ellipse.
void expect_sound_ellipse(const pixel_set& lit, int cx, int cy, double rx, double ry, int half_w, int half_h) {
  ASSERT_FALSE(lit.empty());
  EXPECT_TRUE(lit.count({cx + half_w, cy}) && lit.count({cx - half_w, cy}));
  EXPECT_TRUE(lit.count({cx, cy - half_h}) && lit.count({cx, cy + half_h}));
  int min_x = cx, max_x = cx, min_y = cy, max_y = cy;
  for (auto [x, y] : lit) {
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
    EXPECT_TRUE(lit.count({2 * cx - x, y}) && lit.count({x, 2 * cy - y})) << "mirror of " << x << "," << y;
    int neighbours = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if ((dx != 0 || dy != 0) && lit.count({x + dx, y + dy})) ++neighbours;
    EXPECT_GE(neighbours, 2) << "gap at " << x << "," << y;
    const double u = (x - cx) / rx, v = (y - cy) / ry;
    const double radial = std::sqrt(u * u + v * v);
    EXPECT_NEAR(radial * std::min(rx, ry), std::min(rx, ry), 0.9) << x << "," << y;
  }
  EXPECT_EQ(max_x - min_x + 1, 2 * half_w + 1);
  EXPECT_EQ(max_y - min_y + 1, 2 * half_h + 1);
}

TEST(Circle, RadiusTwentyInModesTwelveAndNine) {
  test_image mode12(260, 160, 12);
  circle(180, 70, 20);
  const pixel_set round = mode12.lit();
  expect_sound_ellipse(round, 180, 70, 20, 20, 20, 20);
  EXPECT_EQ(mode12.record().last_x, 180.0f);
  EXPECT_EQ(mode12.record().draw_color, 1u);

  // Mode 9 squeezes y by 35/48: ry = 14.58, the top row at trunc(-ry - 0.5) = -15.
  test_image mode9(260, 160, 9);
  circle(180, 70, 20);
  expect_sound_ellipse(mode9.lit(), 180, 70, 20, 20 * 0.7291666666666666, 20, 15);
  EXPECT_LT(mode9.lit().size(), round.size());

  // An explicit aspect overrides the mode; above 1 it narrows x instead.
  test_image tall(260, 160, 12);
  rt::draw_circle(180, 70, 20, 1, 0, 0, 2.0, color_only | rt::circle_aspect_given);
  expect_sound_ellipse(tall.lit(), 180, 70, 10, 20, 10, 20);
  // A negative aspect above -1 squeezes y by (a + 1); -1 or below changes nothing.
  test_image squeezed(260, 160, 12);
  rt::draw_circle(180, 70, 20, 1, 0, 0, -0.5, color_only | rt::circle_aspect_given);
  expect_sound_ellipse(squeezed.lit(), 180, 70, 20, 10, 20, 10);
  test_image unsqueezed(260, 160, 9);
  rt::draw_circle(180, 70, 20, 1, 0, 0, -3.0, color_only | rt::circle_aspect_given);
  EXPECT_EQ(unsqueezed.lit(), round);
}

TEST(Circle, DefaultAspectOfEachMode) {
  EXPECT_EQ(rt::default_aspect(1), 5.0 / 6.0);
  EXPECT_EQ(rt::default_aspect(13), 5.0 / 6.0);
  EXPECT_EQ(rt::default_aspect(8), 5.0 / 12.0);
  EXPECT_EQ(rt::default_aspect(10), 35.0 / 48.0);
  EXPECT_EQ(rt::default_aspect(12), 1.0);
  EXPECT_EQ(rt::default_aspect(32), 1.0);
}

// A point may be plotted one step late and is then tested with the next step's angle, so the
// arc's ends are exact only to about a step (pi / 62 here) plus the pixel's own rounding.
TEST(Circle, ArcsStayOnTheirSide) {
  test_image image(101, 101);
  circle(50, 50, 20, 5.5, 0.5, arc);
  const pixel_set lit = image.lit();
  EXPECT_TRUE(lit.count({70, 50}));
  EXPECT_FALSE(lit.count({30, 50}) || lit.count({50, 30}) || lit.count({50, 70}));
  for (auto [x, y] : lit) {
    const double angle = std::atan2(50 - y, x - 50);  // -pi to pi, counter-clockwise, y up
    EXPECT_TRUE(angle >= 5.5 - 2 * pi - 0.12 && angle <= 0.5 + 0.12) << x << "," << y;
  }
  image.fill(0);
  circle(50, 50, 20, 0, pi / 2, arc);
  for (auto [x, y] : image.lit()) EXPECT_TRUE(x >= 49 && y <= 51) << x << "," << y;
  EXPECT_TRUE(image.lit().count({70, 50}) && image.lit().count({50, 30}));
  EXPECT_GT(image.lit().size(), 25u);
}

TEST(Circle, ClippedCircleIsTheVisiblePartOfTheWholeOne) {
  test_image whole(80, 80);
  circle(40, 40, 25);
  const pixel_set full = whole.lit();
  test_image part(80, 80);
  part.record().clip_x1 = 30;
  part.record().clip_y1 = 20;
  part.record().clip_x2 = 75;
  part.record().clip_y2 = 50;
  circle(40, 40, 25);
  pixel_set expected;
  for (auto [x, y] : full)
    if (x >= 30 && x <= 75 && y >= 20 && y <= 50) expected.insert({x, y});
  EXPECT_EQ(part.lit(), expected);

  // Centre off the image: only the part inside is drawn, shifted copy of the whole.
  test_image corner(30, 30);
  circle(-5, -5, 25);
  pixel_set shifted_whole;
  for (auto [x, y] : shifted(full, -45, -45))
    if (x >= 0 && x < 30 && y >= 0 && y < 30) shifted_whole.insert({x, y});
  EXPECT_EQ(corner.lit(), shifted_whole);
}

TEST(Circle, CentreRelativeAndThroughAWindow) {
  test_image image(100, 100);
  image.record().last_x = 40;
  image.record().last_y = 30;
  circle(10, 20, 2, 0, 0, color_only | rt::circle_relative);
  EXPECT_EQ(image.lit(), shifted(from_picture({"", "..###", ".#...#", ".#...#", ".#...#", "..###"}), 47, 47));
  EXPECT_EQ(image.record().last_x, 50.0f);
  EXPECT_EQ(image.record().last_y, 50.0f);

  // A window doubling x: the radius is scaled by scale_x.
  image.fill(0);
  rt::set_window(0, 0, 49.5, 99, rt::window_corners_given | rt::window_screen_orientation);
  ASSERT_EQ(image.record().scale_x, 2.0f);
  circle(20, 50, 10);
  expect_sound_ellipse(image.lit(), 40, 50, 20, 20, 20, 20);
}

TEST(Circle, ErrorsAndCirclesOffTheView) {
  test_image image(40, 40);
  image.record().fg_color = 7;
  image.record().draw_color = 2;
  circle(10, 10, 5, 0, 7, arc);
  EXPECT_EQ(rt::pending_error.load(), 5);
  EXPECT_EQ(image.record().last_x, 20.0f) << "cursor unchanged";
  rt::pending_error.store(0);
  circle(10, 10, 5, -6.3, 1, arc);
  EXPECT_EQ(rt::pending_error.load(), 5) << "a negative angle below -2 pi";
  rt::pending_error.store(0);
  EXPECT_TRUE(image.lit().empty());

  // Wholly outside: the cursor moves to the centre, nothing else happens.
  circle(-30, 10, 5);
  EXPECT_TRUE(image.lit().empty());
  EXPECT_EQ(image.record().last_x, -30.0f);
  EXPECT_EQ(image.record().draw_color, 2u);
  // Not a number: nothing drawn, no crash.
  circle(std::nan(""), 10, 5);
  circle(10, 10, std::nan(""));
  EXPECT_TRUE(image.lit().empty());
  // Default colour is fg_color.
  rt::draw_circle(20, 20, 3, 0, 0, 0, 0, 0);
  EXPECT_EQ(image.with(7).size(), image.lit().size());
  EXPECT_FALSE(image.lit().empty());

  image.fill(0);
  image.record().is_text = 1;
  circle(10, 10, 5);
  EXPECT_EQ(rt::pending_error.load(), 5);
  rt::pending_error.store(0);
  image.record().is_text = 0;
  rt::pending_error.store(3);
  circle(10, 10, 5);
  EXPECT_TRUE(image.lit().empty());
  EXPECT_EQ(rt::pending_error.load(), 3);
}

// The quick rejection at each edge of the clip rectangle (4..7 both ways): a circle whose box,
// widened by half a pixel about the unrounded centre, ends short of an edge draws nothing and
// keeps the drawing colour, even where its walk would round onto the edge; one whose box reaches
// the edge exactly is drawn and takes the colour. Aspect 2 makes rx 0.5 and ry 1, aspect 0.5 the
// other way round.
TEST(Circle, QuickRejectionAtEachEdgeOfTheClipRectangle) {
  struct edge_case {
    const char* what;
    double x, y, aspect;
    bool rejected;
  };
  const edge_case cases[] = {
      // left: x + rx + 0.5 < 4
      {"left, rx 0.5, sum 3.75 (the walk would light x = 4)", 2.75, 5.5, 2.0, true},
      {"left, rx 0.5, sum 4", 3.0, 5.5, 2.0, false},
      {"left, rx 1, sum 3.75", 2.25, 5.5, 0.5, true},
      {"left, rx 1, sum 4", 2.5, 5.5, 0.5, false},
      // top: y + ry + 0.5 < 4
      {"top, ry 0.5, sum 3.75 (the walk would light y = 4)", 5.5, 2.75, 0.5, true},
      {"top, ry 0.5, sum 4", 5.5, 3.0, 0.5, false},
      {"top, ry 1, sum 3.75", 5.5, 2.25, 2.0, true},
      {"top, ry 1, sum 4", 5.5, 2.5, 2.0, false},
      // right: x - rx - 0.5 > 7
      {"right, rx 0.5, difference 7.25 (the walk would light x = 7)", 8.25, 5.5, 2.0, true},
      {"right, rx 0.5, difference 7", 8.0, 5.5, 2.0, false},
      {"right, rx 1, difference 7.25", 8.75, 5.5, 0.5, true},
      {"right, rx 1, difference 7", 8.5, 5.5, 0.5, false},
      // bottom: y - ry - 0.5 > 7
      {"bottom, ry 0.5, difference 7.25 (the walk would light y = 7)", 5.5, 8.25, 0.5, true},
      {"bottom, ry 0.5, difference 7", 5.5, 8.0, 0.5, false},
      {"bottom, ry 1, difference 7.25", 5.5, 8.75, 2.0, true},
      {"bottom, ry 1, difference 7", 5.5, 8.5, 2.0, false},
  };
  for (const edge_case& c : cases) {
    test_image image(12, 12);
    rt::image_record& record = image.record();
    record.clip_x1 = record.clip_y1 = 4;
    record.clip_x2 = record.clip_y2 = 7;
    record.draw_color = 9;
    rt::draw_circle(c.x, c.y, 1, 1, 0, 0, c.aspect, color_only | rt::circle_aspect_given);
    EXPECT_EQ(record.last_x, static_cast<float>(c.x)) << c.what << ": the cursor moves to the centre";
    EXPECT_EQ(record.last_y, static_cast<float>(c.y)) << c.what;
    if (c.rejected) {
      EXPECT_TRUE(image.lit().empty()) << c.what << image.picture();
      EXPECT_EQ(record.draw_color, 9u) << c.what;
    } else {
      EXPECT_EQ(record.draw_color, 1u) << c.what;
    }
  }
  // The walk alone would round the first case's right end onto the edge: its centre and that of
  // the second case both round to pixel 3, so their walks are the same, and the second's lights x = 4.
  test_image image(12, 12);
  image.record().clip_x1 = 4;
  rt::draw_circle(3.0, 5.5, 1, 1, 0, 0, 2.0, color_only | rt::circle_aspect_given);
  EXPECT_TRUE(image.lit().count({4, 6})) << image.picture();
}

// A tiny circle just above a mode 12 screen: its box ends at y = -0.2, so nothing is drawn, though
// its walk would light (30, 0).
TEST(Circle, TinyCircleAboveTheScreenDrawsNothing) {
  test_image image(640, 480);
  image.record().draw_color = 15;
  rt::draw_circle(30.3, -1.2, 1, 11, 0, 0, 0.5, color_only | rt::circle_aspect_given);
  EXPECT_TRUE(image.lit().empty());
  EXPECT_EQ(image.record().draw_color, 15u);
  EXPECT_EQ(image.record().last_x, 30.3f);
  EXPECT_EQ(image.record().last_y, -1.2f);
}

// draw_circle's guards against hostile sizes skip a curve whose hole holds the clip rectangle.
// They must never change a result: on a tiny page, random circles and arcs near, across and
// around the clip rectangle (and around a rectangle in their hole) light exactly the pixels of the
// plain algorithm (its quick rejection, then the walk) and leave the same drawing colour. Centres
// and radii land on whole and half pixels often, where the roundings of the walk reach furthest.
TEST(Circle, GuardsNeverChangeWhatThePlainAlgorithmDraws) {
  const std::uint32_t seed = 20261215;
  std::mt19937 random(seed);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  const auto whole = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // A whole, a half or any value between low and high.
  const auto coordinate = [&](double low, double high) {
    const double v = uniform(low, high);
    switch (whole(0, 2)) {
      case 0: return std::round(v);
      case 1: return std::floor(v) + 0.5;
      default: return v;
    }
  };
  const double aspects[] = {0.0, 0.2, 0.5, 0.8333333333333334, 1.0, 1.7, 4.0, 60.0, -0.5, -3.0};
  test_image image(14, 12);
  int drawn = 0, around_the_rectangle = 0;
  for (int i = 0; i < 20000; ++i) {
    // Every other case has a rectangle of at most 3 x 3 pixels and a centre near it, so that
    // many rectangles lie in the hole or just beside the curve.
    const bool small_rectangle = i % 2 == 0;
    rt::image_record& record = image.record();
    record.clip_x1 = whole(0, 13);
    record.clip_x2 = whole(record.clip_x1, small_rectangle ? std::min(record.clip_x1 + 2, 13) : 13);
    record.clip_y1 = whole(0, 11);
    record.clip_y2 = whole(record.clip_y1, small_rectangle ? std::min(record.clip_y1 + 2, 11) : 11);
    const double radius = whole(0, 3) == 0 ? coordinate(0, 3) : coordinate(0, 40);
    const double x =
        small_rectangle ? coordinate(record.clip_x1 - 3, record.clip_x2 + 3) : coordinate(-radius - 6, 20 + radius);
    const double y =
        small_rectangle ? coordinate(record.clip_y1 - 3, record.clip_y2 + 3) : coordinate(-radius - 6, 18 + radius);
    int given = color_only;
    double start = 0, end = 0, aspect = 0;
    if (whole(0, 2) == 0) {
      given |= rt::circle_start_given | rt::circle_end_given;
      start = uniform(-2 * pi, 2 * pi);
      end = uniform(-2 * pi, 2 * pi);
    }
    if (whole(0, 2) == 0) {
      given |= rt::circle_aspect_given;
      aspect = aspects[whole(0, std::size(aspects) - 1)];
    }
    image.fill(0);
    record.draw_color = 9;
    rt::draw_circle_unbounded(x, y, radius, 1, start, end, aspect, given);
    const pixel_set walked = image.lit();
    const std::uint32_t walked_color = record.draw_color;
    image.fill(0);
    record.draw_color = 9;
    rt::draw_circle(x, y, radius, 1, start, end, aspect, given);
    ASSERT_EQ(image.lit(), walked) << "case " << i << " (seed " << seed << "): centre " << x << "," << y << " radius "
                                   << radius << " angles " << start << "," << end << " aspect " << aspect << " given "
                                   << given << " clip " << record.clip_x1 << "," << record.clip_y1 << "-"
                                   << record.clip_x2 << "," << record.clip_y2;
    ASSERT_EQ(record.draw_color, walked_color) << "case " << i << " (seed " << seed << ")";
    ASSERT_EQ(rt::pending_error.load(), 0);
    if (!walked.empty()) ++drawn;
    const bool centre_inside = x >= record.clip_x1 && x <= record.clip_x2 && y >= record.clip_y1 && y <= record.clip_y2;
    if (walked.empty() && centre_inside && radius > 1) ++around_the_rectangle;
  }
  // The cases cover every answer: circles that show, that pass by, and that go round the rectangle.
  EXPECT_GT(drawn, 1000);
  EXPECT_LT(drawn, 19000);
  EXPECT_GT(around_the_rectangle, 100);
}

// Every pixel value of the image, row by row.
std::vector<std::uint32_t> page_of(const test_image& image) {
  std::vector<std::uint32_t> values;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) values.push_back(image.at(x, y));
  return values;
}

// The pixels where the image differs from `expected` (a page_of the same size), with both values;
// empty when they agree.
std::string pixels_unlike(const test_image& image, const std::vector<std::uint32_t>& expected) {
  std::string out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const std::uint32_t want = expected[static_cast<std::size_t>(y) * image.width() + x];
      if (image.at(x, y) != want)
        out += " (" + std::to_string(x) + "," + std::to_string(y) + "): " + std::to_string(image.at(x, y)) + " not " +
               std::to_string(want);
    }
  return out;
}

// draw_circle draws a small full circle from the walk it recorded for the same radii, where the
// written steps (draw_circle_walked: the same guards and rejections) walk every circle. The two must leave the same
// page, cursor, drawing colour and error for tiny, fractional and larger radii (across the largest recorded walk, about
// 41 pixels), under each aspect, for arcs and radius lines (always walked) and for the explicit whole arc (recorded),
// at centres inside, on, across and beyond the edges of the clip rectangle, in palette modes and in 32-bit mode with
// blending on (where a pixel the walk stores twice is blended twice) and off. The same radii come several times in a
// row and radii alternate with aspects, so the recording is both made and reused, and a recording of other radii is
// never taken for the one asked for.
TEST(Circle, RecordedWalkDrawsWhatThePlainWalkDraws) {
  struct screen_case {
    const char* what;
    int mode;
    std::uint32_t color, background;
    bool blend_off;
  };
  const screen_case screens[] = {
      {"mode 12", 12, 0x2d, 3, false},
      {"mode 9, flattened by default", 9, 0x2d, 3, false},
      {"mode 1, 4 colours", 1, 0x2d, 1, false},
      {"mode 13, 256 colours", 13, 0x2d, 3, false},
      {"mode 32, blended", 32, 0x60c04020, 0xff102030, false},
      {"mode 32, blending off", 32, 0x60c04020, 0xff102030, true},
  };
  struct arc_case {
    const char* what;
    double start, end;
    int given;
  };
  const arc_case arcs[] = {
      {"whole circle", 0, 0, 0},
      {"the whole arc given", 0, 2 * pi, rt::circle_start_given | rt::circle_end_given},
      {"upper-right quarter", 0, pi / 2, rt::circle_start_given | rt::circle_end_given},
      {"short arc through angle 0", 5.5, 0.5, rt::circle_start_given | rt::circle_end_given},
      {"radius lines", -pi / 2, -pi, rt::circle_start_given | rt::circle_end_given},
      {"a radius line at the end only", 0, -2 * pi, rt::circle_end_given},
  };
  const double radii[] = {0, 0.4, 0.5, 0.6, 1, 1.5, 2, 2.5, 3, 4.75, 7, 12.3, 20, 40.9, 41.1, 45};
  const double no_aspect = std::nan("");  // the mode's own
  // In this order each change of aspect changes one radius only: 1 to 2 to 4 narrows rx alone,
  // 0.5 to 5/6 to -0.5 to 0 flattens ry alone.
  const double aspects[] = {no_aspect, 1.0, 2.0, 4.0, 0.5, 0.8333333333333334, -0.5, 0.0};
  // Centres on a 24 x 20 image, in whole pixels and between them: inside, on the edges of a
  // clip rectangle 3..20 x 2..16 and of the image, and beyond both.
  const std::pair<double, double> centres[] = {{11, 9},   {11.5, 9.5}, {3, 2},     {20.4, 16.6}, {2.5, 9},
                                               {0, 0},    {-1, 10},    {23, 19},   {24.5, 7},    {12, -1.5},
                                               {-40, 10}, {12, 60.2},  {-3.7, 22}, {1.2, 1.8}};
  for (const screen_case& screen : screens) {
    test_image image(24, 20, screen.mode);
    rt::image_record& record = image.record();
    record.blend_off = screen.blend_off ? 1 : 0;
    for (const bool clipped : {false, true}) {
      record.clip_x1 = clipped ? 3 : 0;
      record.clip_y1 = clipped ? 2 : 0;
      record.clip_x2 = clipped ? 20 : 23;
      record.clip_y2 = clipped ? 16 : 19;
      for (const double radius : radii) {
        for (const double aspect : aspects) {
          for (const arc_case& arc : arcs) {
            for (std::size_t i = 0; i < std::size(centres); ++i) {
              const auto [x, y] = centres[i];
              int given = rt::circle_color_given | arc.given;
              if (!std::isnan(aspect)) given |= rt::circle_aspect_given;
              // Every other centre is given relative to the cursor.
              const bool relative = i % 2 == 1;
              if (relative) given |= rt::circle_relative;
              const double cx = relative ? x - 2.5 : x, cy = relative ? y + 1.25 : y;
              const auto draw = [&](auto draw_circle) {
                image.fill(screen.background);
                record.last_x = 2.5f;
                record.last_y = -1.25f;
                record.draw_color = 9;
                draw_circle(cx, cy, radius, screen.color, arc.start, arc.end, aspect, given);
              };
              draw(rt::draw_circle_walked);
              const std::vector<std::uint32_t> walked = page_of(image);
              const float walked_x = record.last_x, walked_y = record.last_y;
              const std::uint32_t walked_color = record.draw_color;
              const int walked_error = rt::pending_error.exchange(0);
              draw(rt::draw_circle);
              const int error = rt::pending_error.exchange(0);
              const auto where = [&] {
                return std::string(screen.what) + (clipped ? ", clipped" : "") + ", " + arc.what + ": radius " +
                       std::to_string(radius) + " aspect " + std::to_string(aspect) + " centre " + std::to_string(x) +
                       "," + std::to_string(y) + (relative ? " (relative)" : "");
              };
              ASSERT_EQ(pixels_unlike(image, walked), "") << where() << image.picture();
              ASSERT_EQ(record.last_x, walked_x) << where();
              ASSERT_EQ(record.last_y, walked_y) << where();
              ASSERT_EQ(record.draw_color, walked_color) << where();
              ASSERT_EQ(error, walked_error) << where();
            }
          }
        }
      }
    }
  }
}

// A walk recorded on one image is drawn on images of other widths as the plain walk draws there:
// the same radii alternate between a narrow and a wide palette image, near their edges and inside.
TEST(Circle, RecordedWalkFollowsTheImageWidth) {
  test_image narrow(24, 20, 13);
  test_image wide(41, 20, 13);
  for (int round = 0; round < 3; ++round) {
    for (const double radius : {1.0, 3.0}) {
      for (test_image* image : {&narrow, &wide, &narrow}) {
        for (const auto& [x, y] : {std::pair{11.0, 9.0}, std::pair{0.0, 19.0}, std::pair{39.5, 3.0}}) {
          rt::dest_image = &image->record();
          image->fill(3);
          rt::draw_circle_walked(x, y, radius, 0x2d, 0, 0, 0, rt::circle_color_given);
          const std::vector<std::uint32_t> walked = page_of(*image);
          image->fill(3);
          rt::draw_circle(x, y, radius, 0x2d, 0, 0, 0, rt::circle_color_given);
          ASSERT_EQ(pixels_unlike(*image, walked), "") << "round " << round << " radius " << radius << " width "
                                                       << image->record().width << " centre " << x << "," << y;
        }
      }
    }
  }
}

// Hostile sizes answer at once: a curve that cannot reach the clip rectangle draws nothing (no
// error; it takes the drawing colour unless the quick rejection turned it away), one that might with a radius beyond
// 2^20 pixels is error 6 (Overflow) and leaves the cursor; radius 2^20 itself is still walked. Each call must return
// well within a second (the plain walk of such circles takes from seconds to ever).
TEST(Circle, HostileSizesDrawNothingOrOverflowAtOnce) {
  constexpr double limit = 1048576.0;  // 2^20
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double nan = std::nan("");
  struct hostile_case {
    const char* what;
    double x, y, radius, start, end;
    int given;
    int error;        // 0 or 6
    bool shows;       // lights some pixel of the 64 x 48 page
    bool sets_color;  // passes the quick rejection, so draw_color becomes the colour as a walk's would
  };
  const hostile_case cases[] = {
      {"far centre, radius 1e38: the page is in the hole", 3e9, 2147483648.0, 1e38, 0, 0, color_only, 0, false, true},
      {"centre on the page, radius 3e9: in the hole", 32, 24, 3e9, 0, 0, color_only, 0, false, true},
      {"infinite radius: in the hole", 32, 24, inf, 0, 0, color_only, 0, false, true},
      {"far centre, small radius: outside", 1e38, -1e38, 5, 0, 0, color_only, 0, false, false},
      {"infinite centre: the radius -inf - -inf is not a number", -inf, 24, 5, 0, 0, color_only, 0, false, true},
      {"not a number for a centre, huge radius", nan, 24, 1e38, 0, 0, color_only, 0, false, true},
      {"not a number for a radius", 32, 24, nan, 0, 0, color_only, 0, false, true},
      {"radius 3e9 through the page", 32, 24 + 3e9, 3e9, 0, 0, color_only, 6, false, false},
      {"radius 1e38 through the page from the left", -1e38 + 32, 24, 1e38, 0, 0, color_only, 6, false, false},
      {"arc in the hole but radius lines across the page", 32, 24, 1e9, -0.5, -1, arc, 6, false, false},
      {"the same arc without radius lines", 32, 24, 1e9, 0.5, 1, arc, 0, false, true},
      {"radius 2^20 + 1 through the page", 32, 24 + limit + 1, limit + 1, 0, 0, color_only, 6, false, false},
      {"radius 2^20 through the page", 32, 24 + limit, limit, 0, 0, color_only, 0, true, true},
  };
  for (const hostile_case& c : cases) {
    test_image image(64, 48);
    image.record().draw_color = 9;
    const auto started = std::chrono::steady_clock::now();
    rt::draw_circle(c.x, c.y, c.radius, 1, c.start, c.end, 0, c.given);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, std::chrono::seconds(1)) << c.what;
    EXPECT_EQ(rt::pending_error.load(), c.error) << c.what;
    EXPECT_EQ(!image.lit().empty(), c.shows) << c.what;
    EXPECT_EQ(image.record().draw_color, c.sets_color ? 1u : 9u) << c.what;
    if (c.error != 0) {
      EXPECT_EQ(image.record().last_x, 32.0f) << c.what << ": the cursor stays";
    } else if (!std::isnan(c.x)) {
      EXPECT_EQ(image.record().last_x, static_cast<float>(c.x)) << c.what << ": the cursor moves to the centre";
    }
  }
}

// The largest circle walked has its exact top row: the centre 2^20 below row 24 puts the top of
// the curve on row 24 at x = 32, and nothing above it.
TEST(Circle, LargestWalkedRadiusReachesItsTopRow) {
  constexpr double limit = 1048576.0;
  test_image image(64, 48);
  circle(32, 24 + limit, limit);
  const pixel_set lit = image.lit();
  EXPECT_TRUE(lit.count({32, 24}));
  for (auto [x, y] : lit) EXPECT_GE(y, 24) << x << "," << y;
}

}  // namespace
