/*
 * Checks the arithmetic that places a frame in a window and decides when the window must change
 * size. Most tests walk a table of named cases: fit_frame turns client size, frame size and mode
 * into corners, bars and scale, which expect_fit compares field by field, and map_to_window
 * carries frame pixels through such a fit. The sizing tests hand plan_window_sizing a state that
 * it updates in place and compare both that state and the requests it returns. Corners are
 * inclusive throughout, so a 640 wide picture at 0 ends at 639.
 */
#include "runtime/host/present/frame_fit.h"

#include <gtest/gtest.h>

namespace {

// What a fit should come to: the frame's corners in the window, the letterbox side, smoothing
// and the scale.
struct expected_fit {
  // The side is 0 for no bars, 1 for bars left and right, 2 for bars above and below, and 3 for
  // bars all round. An empty fit has its second corner at -1, so that x2 - x1 + 1 comes to 0.
  int x1, y1, x2, y2, side, smoothing;
  // The two scales differ when the frame is stretched, and slightly when an aspect-kept side is
  // rounded to whole pixels: 877 rows for 480 give 1.8270833 beside 1.828125 across.
  float scale_x, scale_y;
};

// Uses EXPECT rather than ASSERT, so a wrong fit reports every field that differs in one run. The
// caller sets a SCOPED_TRACE first, as nothing here names the case.
void expect_fit(const rt::frame_fit& fit, const expected_fit& expected) {
  EXPECT_EQ(fit.x1, expected.x1);
  EXPECT_EQ(fit.y1, expected.y1);
  EXPECT_EQ(fit.x2, expected.x2);
  EXPECT_EQ(fit.y2, expected.y2);
  EXPECT_EQ(fit.letterbox_side, expected.side);
  EXPECT_EQ(fit.smoothing, expected.smoothing);
  EXPECT_FLOAT_EQ(fit.scale_x, expected.scale_x);
  EXPECT_FLOAT_EQ(fit.scale_y, expected.scale_y);
}

struct fit_case {
  const char* name;
  // Mode 0 is a window, 1 full screen stretched, 2 full screen with the aspect kept. Here smooth
  // is what is asked for and smoothing below is what the fit grants: a window, or full screen at
  // the frame's own size, turns a request of 1 into 0.
  int client_w, client_h, frame_w, frame_h, mode, smooth;
  int x1, y1, x2, y2, side, smoothing;
  float scale_x, scale_y;
};

// clang-format off
const fit_case fit_cases[] = {
    {"window_same_size", 640, 480, 640, 480, 0, 1, 0, 0, 639, 479, 0, 0, 1.0f, 1.0f},
    // A window shows whole multiples of the frame, in its middle, never smoothed.
    {"window_one_multiple_bars_all_round", 800, 600, 640, 480, 0, 1, 80, 60, 719, 539, 3, 0, 1.0f, 1.0f},
    {"window_twice_the_frame", 1280, 800, 640, 400, 0, 1, 0, 0, 1279, 799, 0, 0, 2.0f, 2.0f},
    {"window_maximised_on_a_large_desktop", 3840, 2100, 640, 480, 0, 0, 640, 90, 3199, 2009, 3, 0, 4.0f, 4.0f},
    {"window_taller_than_a_multiple_bars_above", 1280, 1000, 640, 480, 0, 0, 0, 20, 1279, 979, 2, 0, 2.0f, 2.0f},
    {"window_wider_than_a_multiple_bars_beside", 1300, 960, 640, 480, 0, 0, 10, 0, 1289, 959, 1, 0, 2.0f, 2.0f},
    {"window_smaller_than_the_frame_shrinks_it_aspect_kept", 320, 300, 640, 480, 0, 1, 0, 30, 319, 269, 2, 0, 0.5f, 0.5f},
    {"full_screen_same_size_not_smoothed", 640, 480, 640, 480, 1, 1, 0, 0, 639, 479, 0, 0, 1.0f, 1.0f},
    {"stretched", 1920, 1080, 640, 480, 1, 0, 0, 0, 1919, 1079, 0, 0, 3.0f, 2.25f},
    {"stretched_smoothed", 1920, 1080, 640, 480, 1, 1, 0, 0, 1919, 1079, 0, 1, 3.0f, 2.25f},
    {"aspect_kept_bars_left_and_right", 1920, 1080, 640, 480, 2, 0, 240, 0, 1679, 1079, 1, 0, 2.25f, 2.25f},
    {"aspect_kept_odd_width", 1366, 768, 640, 480, 2, 1, 171, 0, 1194, 767, 1, 1, 1.6f, 1.6f},
    {"aspect_kept_bars_top_and_bottom", 1280, 1024, 640, 400, 2, 0, 0, 112, 1279, 911, 2, 0, 2.0f, 2.0f},
    {"aspect_kept_equal_aspects_fill", 1280, 960, 640, 480, 2, 0, 0, 0, 1279, 959, 0, 0, 2.0f, 2.0f},
    {"aspect_kept_not_whole_multiples", 3840, 2100, 640, 480, 2, 0, 520, 0, 3319, 2099, 1, 0, 4.375f, 4.375f},
    {"minimised_window", 0, 0, 640, 480, 2, 0, 0, 0, -1, -1, 0, 0, 0.0f, 0.0f},
    {"minimised_height_only", 1920, 0, 640, 480, 1, 0, 0, 0, -1, -1, 0, 0, 0.0f, 0.0f},
    {"no_frame", 640, 480, 0, 0, 2, 0, 0, 0, -1, -1, 0, 0, 0.0f, 0.0f},
};
// clang-format on

TEST(FrameFit, TableOfClientAndFrameSizes) {
  for (const fit_case& c : fit_cases) {
    SCOPED_TRACE(c.name);
    // For a 3840 by 2100 window and a 640 by 480 frame, the width holds 6 frames and the height 4,
    // so the smaller, 4, wins. The picture is 2560 by 1920, with (3840 - 2560) / 2 = 640 columns
    // and (2100 - 1920) / 2 = 90 rows before it. With the last argument left out, the sparse-fill
    // rule is off.
    const rt::frame_fit fit = rt::fit_frame(c.client_w, c.client_h, c.frame_w, c.frame_h, c.mode, c.smooth);
    expect_fit(fit, {c.x1, c.y1, c.x2, c.y2, c.side, c.smoothing, c.scale_x, c.scale_y});
  }
}

// A window that fills sparse client areas: the whole multiple stays while it covers at least three
// quarters of what the aspect-kept frame covers; below that the frame is aspect kept, unsmoothed.
// Full screen is as without the rule. Sizes are a phone's page in device pixels.
// clang-format off
const fit_case sparse_fill_cases[] = {
    {"portrait_phone_one_multiple_is_a_third", 1170, 900, 640, 480, 0, 1, 0, 12, 1169, 888, 2, 0, 1.828125f, 1.8270833f},
    {"landscape_phone_two_multiples_kept", 1431, 1074, 640, 480, 0, 0, 75, 57, 1354, 1016, 3, 0, 2.0f, 2.0f},
    {"three_quarters_or_more_keeps_the_multiple", 736, 552, 640, 480, 0, 0, 48, 36, 687, 515, 3, 0, 1.0f, 1.0f},
    {"just_under_three_quarters_fills", 740, 555, 640, 480, 0, 0, 0, 0, 739, 554, 0, 0, 1.15625f, 1.15625f},
    {"desktop_sized_page_two_multiples_kept", 1920, 1048, 640, 480, 0, 0, 320, 44, 1599, 1003, 3, 0, 2.0f, 2.0f},
    {"full_screen_stretched_unchanged", 1170, 900, 640, 480, 1, 1, 0, 0, 1169, 899, 0, 1, 1.828125f, 1.875f},
    {"smaller_than_the_frame_as_before", 320, 300, 640, 480, 0, 1, 0, 30, 319, 269, 2, 0, 0.5f, 0.5f},
};
// clang-format on

TEST(FrameFit, SparseWindowFillsWhereTheMultipleLeavesAQuarterUnused) {
  for (const fit_case& c : sparse_fill_cases) {
    SCOPED_TRACE(c.name);
    // The final true turns the sparse-fill rule on. In a 736 by 552 window one multiple covers
    // 307200 of 406272 pixels, about 75.6 per cent, and stays; at 740 by 555 it covers 307200 of
    // 410700, about 74.8 per cent, and the frame fills the window instead.
    const rt::frame_fit fit = rt::fit_frame(c.client_w, c.client_h, c.frame_w, c.frame_h, c.mode, c.smooth, true);
    expect_fit(fit, {c.x1, c.y1, c.x2, c.y2, c.side, c.smoothing, c.scale_x, c.scale_y});
  }
}

TEST(FrameFit, MappingCountsPartlyCoveredPixelsAndIgnoresCornerOrder) {
  // 1080 / 480 gives a scale of 2.25 and a picture 1440 wide, which leaves 240 columns on each
  // side. A scale that is not whole is needed here to get window pixels covered only in part.
  const rt::frame_fit fit = rt::fit_frame(1920, 1080, 640, 480, 2, 0);
  const rt::window_rect whole = rt::map_to_window(fit, 0, 0, 639, 479);
  EXPECT_EQ(whole.left, 240);
  EXPECT_EQ(whole.top, 0);
  EXPECT_EQ(whole.right, 1679);
  EXPECT_EQ(whole.bottom, 1079);
  // Frame pixel 1 spans 242.25 to 244.5 across and 2.25 to 4.5 down; rounding outwards to every
  // pixel touched gives 242 to 244 and 2 to 4.
  const rt::window_rect pixel = rt::map_to_window(fit, 1, 1, 1, 1);  // 2.25 wide: covers 3 pixels
  EXPECT_EQ(pixel.left, 242);
  EXPECT_EQ(pixel.top, 2);
  EXPECT_EQ(pixel.right, 244);
  EXPECT_EQ(pixel.bottom, 4);
  // The same rectangle with its left and right corners exchanged must come out just as wide, not
  // negative or empty.
  const rt::window_rect mirrored = rt::map_to_window(fit, 639, 0, 0, 479);
  EXPECT_EQ(mirrored.right - mirrored.left, whole.right - whole.left);
  const rt::frame_fit unscaled = rt::fit_frame(640, 400, 640, 400, 0, 0);
  const rt::window_rect same = rt::map_to_window(unscaled, 0, 0, 639, 399);
  EXPECT_EQ(same.right, 639);
  EXPECT_EQ(same.bottom, 399);
}

struct sizing_step {
  const char* name;
  // The state handed to the planner. A request of -1 means that no change of mode is asked for; 0,
  // 1 and 2 ask for the mode of that number.
  rt::window_sizing before;
  int frame_w, frame_h;
  // expected afterwards
  int mode, request, in_flight, target_w, target_h;
  // Also the expected value of the redisplay request, which must go along with every resize and
  // appear without none.
  bool resize;
  int resize_w, resize_h;
  bool enter_full_screen;
};

// before: {mode, request, in flight, client w, client h, target w, target h, window scale}
// clang-format off
const sizing_step sizing_steps[] = {
    {"window_follows_a_larger_frame", {0, -1, 0, 640, 400, 640, 400}, 640, 480, 0, -1, 1, 640, 480, true, 640, 480, false},
    {"window_already_the_frame_size", {0, -1, 0, 640, 480, 640, 400}, 640, 480, 0, -1, 0, 640, 480, false, 0, 0, false},
    {"a_resize_in_flight_is_not_asked_again", {0, -1, 1, 640, 400, 640, 480}, 640, 480, 0, -1, 1, 640, 480, false, 0, 0, false},
    {"a_size_the_player_gave_stays", {0, -1, 0, 1500, 1100, 640, 480}, 640, 480, 0, -1, 0, 640, 480, false, 0, 0, false},
    {"a_screen_mode_change_sizes_a_resized_window_again", {0, -1, 0, 1500, 1100, 640, 480}, 640, 400, 0, -1, 1, 640, 400, true, 640, 400, false},
    {"scaled_window_follows_a_screen_mode_change", {0, -1, 0, 3000, 2000, 1280, 960, 2}, 640, 400, 0, -1, 1, 1280, 800, true, 1280, 800, false},
    {"scaled_window_opened_at_its_size", {0, -1, 0, 1280, 800, 640, 400, 2}, 640, 400, 0, -1, 0, 1280, 800, false, 0, 0, false},
    {"full_screen_waits_for_the_resize", {0, 1, 1, 640, 400, 640, 480}, 640, 480, 0, 1, 1, 640, 480, false, 0, 0, false},
    {"enter_stretched", {0, 1, 0, 640, 480, 640, 480}, 640, 480, 1, -1, 0, 640, 480, false, 0, 0, true},
    {"stretched_to_aspect_kept_without_entering_again", {1, 2, 0, 1280, 1024, 640, 480}, 640, 480, 2, -1, 0, 640, 480, false, 0, 0, false},
    {"full_screen_keeps_its_size", {2, -1, 0, 1280, 1024, 640, 480}, 640, 480, 2, -1, 0, 640, 480, false, 0, 0, false},
    {"leave_to_the_frame_size", {2, 0, 0, 1280, 1024, 640, 480}, 640, 480, 0, -1, 1, 640, 480, true, 640, 480, false},
    {"leave_when_already_windowed", {0, 0, 0, 640, 480, 640, 480}, 640, 480, 0, -1, 0, 640, 480, false, 0, 0, false},
};
// clang-format on

TEST(WindowSizing, WindowedSizingAndFullScreenSteps) {
  for (const sizing_step& step : sizing_steps) {
    SCOPED_TRACE(step.name);
    // The planner writes to the state it is given, so each case works on a copy of its constant
    // table row.
    rt::window_sizing state = step.before;
    // In a window it is a changed target, not a changed client size, that leads to a resize. A
    // 1500 by 1100 window whose target stays 640 by 480 is left alone, but a new 640 by 400 frame
    // resizes it. With a scale of 2 that frame's target is 1280 by 800. A window already at the
    // new target only has the target recorded.
    const rt::window_requests requests = rt::plan_window_sizing(state, step.frame_w, step.frame_h);
    EXPECT_EQ(state.fullscreen_mode, step.mode);
    EXPECT_EQ(state.fullscreen_request, step.request);
    EXPECT_EQ(state.resize_in_flight, step.in_flight);
    EXPECT_EQ(state.target_width, step.target_w);
    EXPECT_EQ(state.target_height, step.target_h);
    EXPECT_EQ(requests.resize, step.resize);
    EXPECT_EQ(requests.redisplay, step.resize);
    // The width and height are compared only when a resize is asked for; otherwise the table's
    // zeros are fillers.
    if (step.resize) {
      EXPECT_EQ(requests.width, step.resize_w);
      EXPECT_EQ(requests.height, step.resize_h);
    }
    // Expected only on the way from a window into full screen. Going from stretched to aspect kept
    // changes the mode without entering again, and a request made while a resize is in flight
    // stays pending.
    EXPECT_EQ(requests.enter_full_screen, step.enter_full_screen);
  }
}

}  // namespace

namespace {

// A window of the frame's size times a scale (--scale, the desktop's): the frame scaled up by
// the scale, aspect kept, never smoothed; full screen as without a scale.
struct scaled_fit_case {
  const char* name;
  int client_w, client_h, frame_w, frame_h, mode, smooth;
  int x1, y1, x2, y2, side, smoothing;
  // One value for both axes, since the pixels in these cases stay square.
  float scale;
};

// clang-format off
const scaled_fit_case scaled_fit_cases[] = {
    {"twice_the_frame", 1280, 960, 640, 480, 0, 1, 0, 0, 1279, 959, 0, 0, 2.0f},
    {"three_times_a_text_screen", 1920, 1200, 640, 400, 0, 0, 0, 0, 1919, 1199, 0, 0, 3.0f},
    {"mode_change_before_the_resize_letterboxed", 1280, 960, 640, 400, 0, 0, 0, 80, 1279, 879, 2, 0, 2.0f},
    {"full_screen_stretched_and_smoothed_as_ever", 1280, 1024, 640, 512, 1, 1, 0, 0, 1279, 1023, 0, 1, 2.0f},
};
// clang-format on

TEST(FrameFit, AScaledWindowShowsEachPixelAsASquareOfTheScale) {
  for (const scaled_fit_case& c : scaled_fit_cases) {
    SCOPED_TRACE(c.name);
    // The window scale is not passed in: it follows from the client size. A 640 by 400 frame in a
    // 1280 by 960 window fits twice, 800 rows high, which leaves 80 rows above and below until the
    // window is resized.
    const rt::frame_fit fit = rt::fit_frame(c.client_w, c.client_h, c.frame_w, c.frame_h, c.mode, c.smooth);
    expect_fit(fit, {c.x1, c.y1, c.x2, c.y2, c.side, c.smoothing, c.scale, c.scale});
  }
}

// The steps share one state and depend on their order, with the test playing the window system: it
// reports the new client size and clears the resize in flight between calls.
TEST(WindowSizing, AScaledWindowKeepsItsScaleAcrossFrameSizesAndFullScreen) {
  rt::window_sizing state;
  state.window_scale = 2;
  state.resize_in_flight = 0;
  state.client_width = 1280, state.client_height = 800;
  state.target_width = 1280, state.target_height = 800;
  // The start-up text screen already has its size.
  rt::window_requests requests = rt::plan_window_sizing(state, 640, 400);
  EXPECT_FALSE(requests.resize);
  // A screen-mode change to 640 by 480 asks for twice that.
  requests = rt::plan_window_sizing(state, 640, 480);
  EXPECT_TRUE(requests.resize);
  EXPECT_EQ(requests.width, 1280);
  EXPECT_EQ(requests.height, 960);
  // The resize has arrived. Were it still in flight, the request for full screen below would only
  // wait.
  state.resize_in_flight = 0;
  state.client_width = 1280, state.client_height = 960;
  // Full screen and back: the window comes back at twice the frame.
  state.fullscreen_request = 1;
  requests = rt::plan_window_sizing(state, 640, 480);
  EXPECT_TRUE(requests.enter_full_screen);
  state.client_width = 1280, state.client_height = 1024;
  // Asks to go back to a window. The target is still 1280 by 960, so the resize expected next
  // comes from leaving full screen with a different client size, not from a new target.
  state.fullscreen_request = 0;
  requests = rt::plan_window_sizing(state, 640, 480);
  EXPECT_TRUE(requests.resize);
  EXPECT_EQ(requests.width, 1280);
  EXPECT_EQ(requests.height, 960);
  EXPECT_EQ(state.fullscreen_mode, 0);
}

// The result is the smaller of the whole quotients width / 640 and height / 480, but at least 1.
// So 1919 by 1440 gives 2, one column short of 3, 3840 by 2160 gives 4 because of its height, and
// desktops that are too small, empty or negative give 1.
TEST(WindowSizing, TheLargestWindowScaleFitsA640By480ScreenIntoTheDesktop) {
  const struct {
    int width, height, largest;
  } cases[] = {
      {1280, 1024, 2}, {1920, 1080, 2}, {1919, 1440, 2}, {1920, 1440, 3}, {3840, 2160, 4},
      {640, 480, 1},   {800, 400, 1},   {0, 0, 1},       {-5, 100, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::largest_window_scale(c.width, c.height), c.largest) << c.width << " by " << c.height;
  }
}

}  // namespace
