// The window loop's turns (host_loop_turn) on the headless platform: a new frame presented once
// and then rest, the window drawn again after a resize or damage the platform reports, a turn
// again and again until the window has a new frame's size, Alt+Enter's full-screen steps carried
// out by the turns, and the window raised at the turn after a box closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/host/input/key_table.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/host/platform/headless/headless_platform.h"
#include "runtime/host/port/platform.h"
#include "runtime/host/port/window_requests.h"
#include "runtime/host/present/presentation.h"
#include "runtime/host/window/window_loop.h"
#include "support/published_frames.h"
#include "support/runtime_reset.h"

namespace {

namespace headless = rt::headless;

// Physical keys of the headless keyboard, as its caller numbers them.
constexpr int left_alt_key = 1;
constexpr int enter_key = 2;

class WindowLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_runtime_flags();
    rt::reset_keyboard_for_tests();
    headless::reset();
    headless::set_desktop({1920, 1080, 1});
    rt::install_platform(&headless::headless_platform());
    rt::reset_frame_slots();
    rt::newest_frame.store(0);
    rt::fullscreen_mode.store(0);
    rt::fullscreen_request.store(-1);
    rt::smooth_scaling.store(0);
    rt::window_scale.store(1);
    rt::take_presentation_request();  // what earlier cases left asked for
    rt::take_raise_request();
    rt::install_window_seams();  // this thread is the window thread
    ASSERT_TRUE(rt::open_window());
    headless::run_turns();  // the window's first turn: no frame yet
    headless::forget_kept();
  }
  void TearDown() override {
    rt::set_message_box_presenter(nullptr);
    rt::set_process_ender(nullptr);
    rt::reset_frame_slots();
    rt::install_platform(nullptr);
    headless::reset();
  }

  // A new frame, published and announced as the frame thread does.
  void new_frame(int width, int height, std::uint32_t color) {
    frames_.publish(width, height, color);
    rt::request_presentation();
  }

  static const headless::kept_drawing& last_drawing(const headless::kept_calls& calls) {
    static const headless::kept_drawing none;
    return calls.drawings.empty() ? none : calls.drawings.back();
  }

  test_support::frame_publisher frames_;
};

TEST_F(WindowLoop, ANewFrameIsPresentedOnceAtTheNextTurnAndThenTheLoopRests) {
  new_frame(640, 400, 0xFF0000AAu);
  EXPECT_EQ(headless::kept().wakes, 1);  // the frame thread's request woke the loop
  EXPECT_EQ(headless::run_turns(), 1);   // and one turn did the work
  headless::kept_calls calls = headless::kept();
  ASSERT_EQ(calls.drawings.size(), 1u);
  EXPECT_EQ(calls.drawings[0].pixels[0], 0xFF0000AAu);
  EXPECT_TRUE(calls.drawings[0].shown);

  // Nothing new: a turn draws nothing.
  EXPECT_EQ(headless::run_turns(), 1);
  calls = headless::kept();
  EXPECT_EQ(calls.drawings.size(), 1u);
  EXPECT_EQ(calls.shows, 1);
}

TEST_F(WindowLoop, AResizeOrDamageTheWindowReportsDrawsTheShownFrameAgain) {
  new_frame(640, 400, 0xFF00AA00u);
  headless::run_turns();
  const struct {
    const char* what;
    void (*report)();
    int client_width;
  } cases[] = {
      {"the player made the window wider", [] { headless::resize_window(700, 400); }, 700},
      {"another window uncovered it", [] { headless::damage_window(); }, 700},
  };
  for (const auto& c : cases) {
    headless::forget_kept();
    c.report();
    headless::run_turns();
    const headless::kept_calls calls = headless::kept();
    ASSERT_EQ(calls.drawings.size(), 1u) << c.what;
    EXPECT_FALSE(calls.drawings[0].drawing.newer) << c.what;  // the same frame, not uploaded again
    EXPECT_EQ(calls.drawings[0].pixels[0], 0xFF00AA00u) << c.what;
    EXPECT_EQ(calls.drawings[0].drawing.client_width, c.client_width) << c.what;
    EXPECT_EQ(calls.shows, 1) << c.what;
  }
}

TEST_F(WindowLoop, ANewFrameSizeIsPresentedAgainWithoutASleepOnceTheWindowHasIt) {
  new_frame(640, 400, 0xFF000001u);
  headless::run_turns();
  headless::forget_kept();
  new_frame(640, 350, 0xFF000002u);  // a screen-mode change
  EXPECT_GE(headless::run_turns(), 2);
  const headless::kept_calls calls = headless::kept();
  ASSERT_EQ(calls.client_sizes.size(), 1u);
  EXPECT_EQ(calls.client_sizes[0], std::make_pair(640, 350));
  const headless::kept_drawing& last = last_drawing(calls);
  EXPECT_EQ(last.drawing.client_width, 640);
  EXPECT_EQ(last.drawing.client_height, 350);
  EXPECT_EQ(last.drawing.bar_count, 0);
  EXPECT_TRUE(last.shown);
}

TEST_F(WindowLoop, AltEnterStepsThroughFullScreenAtTheTurnsThatFollow) {
  new_frame(640, 400, 0xFF000001u);
  headless::run_turns();
  headless::press_key(left_alt_key, rt::key_left_alt);
  headless::run_turns();
  const struct {
    const char* what;
    int mode;
    bool smoothing;
    int client_width, client_height;
    rt::client_rect picture;
  } steps[] = {
      {"stretched", 1, false, 1920, 1080, {0, 0, 1919, 1079}},
      {"stretched, smoothed", 1, true, 1920, 1080, {0, 0, 1919, 1079}},
      {"aspect kept", 2, false, 1920, 1080, {96, 0, 1823, 1079}},
      {"aspect kept, smoothed", 2, true, 1920, 1080, {96, 0, 1823, 1079}},
      {"windowed", 0, false, 640, 400, {0, 0, 639, 399}},
  };
  std::uint32_t color = 0xFF000010u;
  for (const auto& step : steps) {
    headless::press_key(enter_key, 13);
    headless::release_key(enter_key);
    headless::run_turns();
    // The frame the composer makes at the step's forced frame, and the window's size reported.
    new_frame(640, 400, ++color);
    headless::run_turns();
    headless::run_turns();
    const headless::kept_calls calls = headless::kept();
    const headless::kept_drawing& last = last_drawing(calls);
    EXPECT_EQ(rt::fullscreen_mode.load(), step.mode) << step.what;
    EXPECT_EQ(rt::fullscreen_request.load(), -1) << step.what;
    EXPECT_EQ(last.pixels.empty() ? 0u : last.pixels[0], color) << step.what;
    EXPECT_EQ(last.drawing.smoothing, step.smoothing) << step.what;
    EXPECT_EQ(last.drawing.client_width, step.client_width) << step.what;
    EXPECT_EQ(last.drawing.client_height, step.client_height) << step.what;
    EXPECT_EQ(last.drawing.picture.left, step.picture.left) << step.what;
    EXPECT_EQ(last.drawing.picture.top, step.picture.top) << step.what;
    EXPECT_EQ(last.drawing.picture.right, step.picture.right) << step.what;
    EXPECT_EQ(last.drawing.picture.bottom, step.picture.bottom) << step.what;
  }
  const headless::kept_calls calls = headless::kept();
  EXPECT_EQ(calls.full_screen_entries, 1);  // entered once; the other steps change only the picture
  ASSERT_FALSE(calls.client_sizes.empty());
  EXPECT_EQ(calls.client_sizes.back(), std::make_pair(640, 400));  // and left for the frame's size
  EXPECT_EQ(rt::key_buffer_count(), 0);                            // Alt+Enter gives the program nothing
}

TEST_F(WindowLoop, AltEnterIsCarriedOutByATurnWithoutANewFrame) {
  new_frame(640, 400, 0xFF000001u);
  headless::run_turns();
  headless::press_key(left_alt_key, rt::key_left_alt);
  headless::press_key(enter_key, 13);
  headless::run_turns();
  EXPECT_EQ(headless::kept().full_screen_entries, 1);
  EXPECT_EQ(rt::fullscreen_mode.load(), 1);
}

TEST_F(WindowLoop, TheWindowIsRaisedAtTheTurnAfterABoxClosed) {
  new_frame(640, 400, 0xFF000001u);
  headless::run_turns();
  headless::forget_kept();
  headless::set_box_answer(rt::message_answer::no);
  EXPECT_EQ(rt::show_message_box("Out of paper", "Printer", rt::message_style::yes_no_system_modal),
            rt::message_answer::no);
  headless::kept_calls calls = headless::kept();
  ASSERT_EQ(calls.boxes.size(), 1u);
  EXPECT_EQ(calls.boxes[0].title, "Printer");
  EXPECT_EQ(calls.raises, 0);  // not from the box's thread: at the window thread's turn
  EXPECT_GE(calls.wakes, 1);
  headless::run_turns();
  headless::run_turns();
  calls = headless::kept();
  EXPECT_EQ(calls.raises, 1);
}

TEST_F(WindowLoop, TheCloseButtonAsksTheProgramToStop) {
  headless::press_close_button();
  EXPECT_EQ(rt::close_request.load(), 0);  // reported at the turn, on the window thread
  headless::run_turns();
  EXPECT_EQ(rt::close_request.load(), 1);
}

}  // namespace
