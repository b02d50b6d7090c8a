/*
 * Checks how float coordinates become pixels: directly, through a window that scales them, and
 * through a view that moves the origin and clips. Each test builds a test_image, whose record is
 * both the destination and the source, so the rt calls and the direct reads of record() see the
 * same state. Points and lines are drawn through the mapping under test, and the lit pixels are
 * then compared with positions worked out by hand. Lit pixels pile up until fill(0), which clears
 * pixels but leaves window, view and cursor as they were.
 */
#include "runtime/graphics/coords.h"

#include <gtest/gtest.h>

#include "draw_fixture.h"
#include "runtime/base/errors.h"
#include "runtime/graphics/lines.h"

namespace {

using draw_test::from_picture;
using draw_test::pixel_set;
using draw_test::test_image;

// Draws in colour 1 because lit() counts whatever differs from 0. The flags hold no relative bit,
// so x and y are absolute.
void dot(float x, float y) { rt::set_pixel(x, y, 1, rt::point_color_given); }

TEST(Coordinates, DefaultsRoundHalvesToEven) {
  test_image screen(640, 480);
  dot(319.5f, 0);
  dot(318.5f, 1);
  dot(-0.5f, 2);  // rounds to 0
  // Both ends are the same point, so the line lights a single pixel and shows how line ends round:
  // 2.5 goes to the even 2.
  rt::draw_line(2.5f, 3, 2.5f, 3, 1, rt::line_shape, 0, rt::line_first_given | rt::line_color_given);
  EXPECT_EQ(screen.lit(), (pixel_set{{320, 0}, {318, 1}, {0, 2}, {2, 3}}));
}

TEST(Coordinates, WindowWithYGrowingUpwards) {
  test_image screen(640, 480);
  // The scales are 639 / 100 and -479 / 100 with a y offset of 479, so y = 0 lands on the bottom
  // row and y = 100 on row 0.
  rt::set_window(0, 0, 100, 100, rt::window_corners_given);
  EXPECT_EQ(screen.record().coord_mode, 2);
  EXPECT_EQ(screen.record().window_y1, 100.0f) << "the larger y is stored first";
  dot(0, 0);
  dot(100, 100);
  rt::draw_line(0, 100, 0, 100, 1, rt::line_shape, 0, rt::line_first_given | rt::line_color_given);
  EXPECT_EQ(screen.lit(), (pixel_set{{0, 479}, {639, 0}, {0, 0}}));
  // The cursor is the last point drawn, (0, 100): pixel (0, 0).
  EXPECT_EQ(rt::graphics_cursor_query(0), 0.0f);
  // Queries 0 and 1 give the cursor as a pixel, 2 and 3 in window coordinates, so the same point
  // reads 0 here and 100 from query 3.
  EXPECT_EQ(rt::graphics_cursor_query(1), 0.0f);
  EXPECT_EQ(rt::graphics_cursor_query(2), 0.0f);
  EXPECT_EQ(rt::graphics_cursor_query(3), 100.0f);

  // Corners in any order, with screen orientation: y grows downwards.
  screen.fill(0);
  rt::set_window(100, 50, 0, 0, rt::window_corners_given | rt::window_screen_orientation);
  dot(0, 0);
  dot(100, 50);
  dot(10, 10);
  // Scales 639 / 100 and 479 / 50: 63.9 -> 64 and 95.8 -> 96.
  EXPECT_EQ(screen.lit(), (pixel_set{{0, 0}, {639, 479}, {64, 96}}));
}

TEST(Coordinates, WindowKeepsTheCursorPixel) {
  test_image screen(640, 480);
  rt::set_window(0, 0, 100, 100, rt::window_corners_given);
  // The cursor starts at the centre, pixel (320, 240). Inverting the window's mapping gives about
  // (50.08, 49.90), which is what the record must hold for the pixel to stay put.
  EXPECT_NEAR(screen.record().last_x, 320 / 6.39, 1e-4);
  EXPECT_NEAR(screen.record().last_y, (240 - 479) / -4.79, 1e-4);
  EXPECT_EQ(rt::graphics_cursor_query(0), 320.0f);
  EXPECT_EQ(rt::graphics_cursor_query(1), 240.0f);
  rt::set_window(0, 0, 0, 0, 0);  // no corners: back to pixels, cursor on the same pixel
  EXPECT_EQ(screen.record().coord_mode, 0);
  EXPECT_NEAR(screen.record().last_x, 320.0f, 1e-3);
  EXPECT_NEAR(screen.record().last_y, 240.0f, 1e-3);
}

TEST(Coordinates, IdentityWindowReturnsToPixels) {
  test_image screen(640, 480);
  // The spans 639 and 479 equal the pixel spans, so the scales come out as 1 and the offsets as 0,
  // and mode 0 can stand for the mapping.
  rt::set_window(0, 0, 639, 479, rt::window_corners_given | rt::window_screen_orientation);
  EXPECT_EQ(screen.record().coord_mode, 0);
  EXPECT_EQ(screen.record().scale_x, 1.0f);
  EXPECT_EQ(screen.record().offset_y, 0.0f);
  EXPECT_EQ(screen.record().last_x, 320.0f);
  // Without screen orientation the same corners flip y: not the identity.
  rt::set_window(0, 0, 639, 479, rt::window_corners_given);
  EXPECT_EQ(screen.record().coord_mode, 2);
  EXPECT_EQ(screen.record().scale_y, -1.0f);
  dot(10, 0);
  EXPECT_EQ(screen.lit(), (pixel_set{{10, 479}}));
}

TEST(Coordinates, ViewMovesTheOriginAndClips) {
  test_image screen(640, 480);
  // The corners come in reverse order, yet the origin is the smaller one: (0, 0) lands on pixel
  // (10, 10). The far edge is inclusive, so 90 + 10 = 100 is still drawn.
  rt::set_view(100, 100, 10, 10, 0, 0, rt::view_corners_given);
  EXPECT_EQ(screen.record().coord_mode, 1);
  dot(0, 0);
  dot(90, 90);
  dot(91, 0);  // pixel 101: outside the view
  EXPECT_EQ(screen.lit(), (pixel_set{{10, 10}, {100, 100}}));
  EXPECT_EQ(rt::get_pixel(0, 0), 1) << "reads go through the same view";
  // Maps to pixel (9, 10), which is inside the image but left of the view, so the read gives -1
  // and not a colour.
  EXPECT_EQ(rt::get_pixel(-1, 0), -1);

  screen.fill(0);
  // With screen coordinates the view clips without moving the origin: (10, 10) stays pixel (10,
  // 10), and (0, 0) is cut off.
  rt::set_view(10, 10, 100, 100, 0, 0, rt::view_corners_given | rt::view_screen_coordinates);
  dot(0, 0);
  dot(10, 10);
  dot(101, 50);
  EXPECT_EQ(screen.lit(), (pixel_set{{10, 10}}));

  // No corners means the whole image again, so the clip's right edge goes back to 639, the last
  // column.
  rt::set_view(0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(screen.record().coord_mode, 0);
  EXPECT_EQ(screen.record().clip_x2, 639);
  dot(0, 0);
  EXPECT_EQ(screen.at(0, 0), 1u);
}

TEST(Coordinates, ViewFillAndBorder) {
  test_image image(9, 7);
  // A nonzero angle, so that the reset done by set_view can be seen.
  image.record().draw_angle = 30;
  // The fill covers the view itself, x 2 to 5 and y 1 to 3. The border runs one pixel outside it,
  // x 1 to 6 and y 0 to 4.
  rt::set_view(2, 1, 5, 3, 3, 5, rt::view_corners_given | rt::view_fill_given | rt::view_border_given);
  EXPECT_EQ(image.record().draw_angle, 0.0);
  EXPECT_EQ(image.with(3), from_picture({"", "..####", "..####", "..####"}));
  EXPECT_EQ(image.with(5), from_picture({
                               ".######",
                               ".#....#",
                               ".#....#",
                               ".#....#",
                               ".######",
                           }));
  // A border at the image's edge is drawn only where it lies inside the image.
  test_image corner(6, 4);
  // The border's left and top sides would fall at -1 and are dropped, leaving column 4 and row 3.
  rt::set_view(0, 0, 3, 2, 0, 5, rt::view_corners_given | rt::view_border_given);
  EXPECT_EQ(corner.lit(), from_picture({"....#", "....#", "....#", "#####"}));
}

TEST(Coordinates, ViewWithAWindowMapsTheWindowOntoTheView) {
  test_image image(64, 48);
  rt::set_window(0, 0, 10, 10, rt::window_corners_given | rt::window_screen_orientation);
  // The window's corners are kept and fitted to the view: 20 pixels over 10 units gives scale 2,
  // so (5, 5) becomes (20 + 10, 10 + 10).
  rt::set_view(20, 10, 40, 30, 0, 0, rt::view_corners_given);
  EXPECT_EQ(image.record().coord_mode, 2);
  EXPECT_EQ(image.record().scale_x, 2.0f);
  dot(0, 0);
  dot(10, 10);
  dot(5, 5);
  EXPECT_EQ(image.lit(), (pixel_set{{20, 10}, {40, 30}, {30, 20}}));
  // Window set after the view, y upwards: the smallest y lands on the view's bottom row.
  image.fill(0);
  rt::set_window(0, 0, 10, 10, rt::window_corners_given);
  dot(0, 0);
  dot(10, 10);
  EXPECT_EQ(image.lit(), (pixel_set{{20, 30}, {40, 10}}));
  // The view set again afterwards keeps that mapping.
  rt::set_view(20, 10, 40, 30, 0, 0, rt::view_corners_given);
  image.fill(0);
  dot(0, 0);
  dot(10, 10);
  EXPECT_EQ(image.lit(), (pixel_set{{20, 30}, {40, 10}}));
}

// Lines, boxes, fills and reads store the window product as a 32-bit float before rounding;
// single points round it at full precision. 1.00000012 * 0.5 + 2 = 2.50000006: a float holds
// 2.5 (to even: 2), the full value rounds to 3.
TEST(Coordinates, LinesRoundTheStoredProductPointsTheFullOne) {
  test_image image(8, 2);
  rt::image_record& r = image.record();
  // The mapping is written straight into the record to get this exact scale, the next float above
  // 1. Near 2.5 floats are too far apart to hold the tiny excess, so storing the result loses it.
  r.coord_mode = 2;
  r.scale_x = 1.00000012f;
  r.offset_x = 2.0f;
  EXPECT_EQ(rt::line_pixel(r, 0.5f, 0).x, 2);
  EXPECT_EQ(rt::point_pixel(r, 0.5f, 0).x, 3);
  dot(0.5f, 0);
  rt::draw_line(0.5f, 1, 0.5f, 1, 1, rt::line_shape, 0, rt::line_first_given | rt::line_color_given);
  EXPECT_EQ(image.lit(), (pixel_set{{3, 0}, {2, 1}}));
  // Reads round like lines: x = 0.5 finds column 2, which the line lit on row 1. On row 0 the dot
  // went to column 3, so column 2 still reads 0.
  EXPECT_EQ(rt::get_pixel(0.5f, 1), 1);
  EXPECT_EQ(rt::get_pixel(0.5f, 0), 0);
}

TEST(Coordinates, ErrorsLeaveTheStateAlone) {
  test_image image(64, 48);
  // Expects error 5 with the mode and clip of a new image, 63 being the last column. The error is
  // cleared at the end because a pending one makes the next call do nothing, and that call's own
  // check would then prove nothing.
  const auto expect_error = [&](const char* what) {
    EXPECT_EQ(rt::pending_error.load(), 5) << what;
    EXPECT_EQ(image.record().coord_mode, 0) << what;
    EXPECT_EQ(image.record().clip_x2, 63) << what;
    rt::pending_error.store(0);
  };
  rt::set_window(3, 0, 3, 10, rt::window_corners_given);
  expect_error("equal x");
  rt::set_window(0, 4, 10, 4, rt::window_corners_given);
  expect_error("equal y");
  rt::set_window(0, 0, 0, 0, rt::window_screen_orientation);
  expect_error("orientation without corners");
  // Columns run from 0 to 63, so 64 is the first value past the edge.
  rt::set_view(0, 0, 64, 10, 0, 0, rt::view_corners_given);
  expect_error("corner beyond the image");
  rt::set_view(-1, 0, 10, 10, 0, 0, rt::view_corners_given);
  expect_error("negative corner");
  rt::set_view(0, 0, 0, 0, 1, 0, rt::view_fill_given);
  expect_error("fill without corners");
  EXPECT_TRUE(image.lit().empty());
  EXPECT_EQ(rt::graphics_cursor_query(4), 0.0f);
  expect_error("query 4");
  EXPECT_EQ(rt::graphics_cursor_query(1.6f), 32.0f) << "n is rounded: 2 gives last_x";
  EXPECT_EQ(rt::graphics_cursor_query(0.5f), 32.0f) << "0.5 rounds to 0: the x pixel";

  image.record().is_text = 1;
  rt::set_window(0, 0, 1, 1, rt::window_corners_given);
  expect_error("window on text");
  rt::set_view(1, 1, 2, 2, 0, 0, rt::view_corners_given);
  expect_error("view on text");
  rt::graphics_cursor_query(0);
  expect_error("query on text");

  // Text mode is switched off so that the pending error alone can stop the calls below. Its code
  // is 9 and not 5, so an overwrite would show.
  image.record().is_text = 0;
  rt::pending_error.store(9);
  rt::set_window(0, 0, 1, 1, rt::window_corners_given);
  rt::set_view(1, 1, 2, 2, 0, 0, rt::view_corners_given);
  EXPECT_EQ(image.record().coord_mode, 0);
  // The cursor's x pixel is 32, so 0 shows that the query gave up early.
  EXPECT_EQ(rt::graphics_cursor_query(0), 0.0f);
  EXPECT_EQ(rt::pending_error.load(), 9);
}

}  // namespace
