// What the presentation asks of the platform: the frame placed in the client area with its bars,
// a new upload only for a newer frame, the picture held back while paused, the window sized to a
// new frame; and the requests of other threads waking the window loop. The headless platform keeps
// every call.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/base/flags.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/host/platform/headless/headless_platform.h"
#include "runtime/host/port/platform.h"
#include "runtime/host/port/window_requests.h"
#include "runtime/host/present/presentation.h"
#include "support/published_frames.h"

namespace {

namespace headless = rt::headless;

// Puts the headless platform in place of a real one for each test. The platform, the frame slots
// and the flags are shared by the whole process, so whatever a test changes outlasts it unless it
// is put back here or by the test itself.
class PresentThroughPort : public ::testing::Test {
 protected:
  // Taking the two requests clears them. A presentation request left standing would keep the next
  // one from waking the loop and upset the wake count. The kept calls are forgotten last, so that
  // each test counts from nothing.
  void SetUp() override {
    headless::reset();
    rt::install_platform(&headless::headless_platform());
    rt::reset_frame_slots();
    rt::newest_frame.store(0);
    rt::pause_state.store(0);
    rt::take_presentation_request();  // what earlier cases left asked for
    rt::take_raise_request();
    headless::forget_kept();
  }
  void TearDown() override {
    rt::pause_state.store(0);
    rt::reset_frame_slots();
    rt::install_platform(nullptr);
  }

  // Publishes a frame under the publisher's next number. The tests recognise the frame by its
  // colour, read back from the first pixel.
  void publish(int width, int height, std::uint32_t color) { frames_.publish(width, height, color); }

  // Hands out the frame numbers, so a test that composes a frame by itself must take its number
  // from here too.
  test_support::frame_publisher frames_;
};

bool same_rect(const rt::client_rect& a, const rt::client_rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Gives failure messages readable corners. Four ints of at most 11 characters and 7 signs of
// punctuation make 51, so 64 bytes hold any rectangle.
std::string describe(const rt::client_rect& r) {
  char text[64];
  std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", r.left, r.top, r.right, r.bottom);
  return text;
}

TEST_F(PresentThroughPort, AWindowShowsTheLargestWholeMultipleWithBarsAround) {
  const struct {
    const char* what;
    int client_width, client_height;
    // Corners are inclusive, as are those of the bars. In the 1000 by 1000 case the picture starts
    // at (1000 - 640) / 2 = 180 and (1000 - 480) / 2 = 260.
    rt::client_rect picture;
    // Listed in the order the drawing must give them: above, below, left, right. The upper and
    // lower bars take the full width and the side bars only the picture's rows, so none overlap.
    std::vector<rt::client_rect> bars;
  } cases[] = {
      {"exactly the frame", 640, 480, {0, 0, 639, 479}, {}},
      {"twice the frame, taller", 1280, 1024, {0, 32, 1279, 991}, {{0, 0, 1279, 31}, {0, 992, 1279, 1023}}},
      {"wider than the frame", 800, 480, {80, 0, 719, 479}, {{0, 0, 79, 479}, {720, 0, 799, 479}}},
      {"larger both ways, once",
       1000,
       1000,
       {180, 260, 819, 739},
       {{0, 0, 999, 259}, {0, 740, 999, 999}, {0, 260, 179, 739}, {820, 260, 999, 739}}},
  };
  for (const auto& c : cases) {
    // The cases run within one test, so the calls kept from the case before must go, or the counts
    // of drawings and shows would add up.
    headless::forget_kept();
    rt::window_resized(c.client_width, c.client_height);
    publish(640, 480, 0xFF112233u);
    rt::present_frame();
    const headless::kept_calls calls = headless::kept();
    // An ASSERT, because the lines after it index the first drawing.
    ASSERT_EQ(calls.drawings.size(), 1u) << c.what;
    const rt::frame_drawing& drawing = calls.drawings[0].drawing;
    EXPECT_EQ(drawing.width, 640) << c.what;
    EXPECT_EQ(drawing.height, 480) << c.what;
    EXPECT_EQ(calls.drawings[0].pixels[0], 0xFF112233u) << c.what;
    EXPECT_TRUE(drawing.newer) << c.what;
    EXPECT_FALSE(drawing.smoothing) << c.what;
    EXPECT_FALSE(drawing.blend_over_below) << c.what;
    EXPECT_EQ(drawing.client_width, c.client_width) << c.what;
    EXPECT_EQ(drawing.client_height, c.client_height) << c.what;
    EXPECT_TRUE(same_rect(drawing.picture, c.picture)) << c.what << ": " << describe(drawing.picture);
    // Must hold before the loop, which uses the drawing's own count to index the expected bars.
    ASSERT_EQ(drawing.bar_count, static_cast<int>(c.bars.size())) << c.what;
    for (int i = 0; i < drawing.bar_count; ++i) {
      EXPECT_TRUE(same_rect(drawing.bars[i], c.bars[static_cast<std::size_t>(i)]))
          << c.what << " bar " << i << ": " << describe(drawing.bars[i]);
    }
    EXPECT_EQ(calls.shows, 1) << c.what;
  }
}

TEST_F(PresentThroughPort, OnlyANewerFrameIsUploadedAgain) {
  rt::window_resized(640, 480);
  publish(640, 480, 0xFF000001u);
  rt::present_frame();
  rt::window_exposed();  // damaged: the same frame is drawn again
  rt::present_frame();
  publish(640, 480, 0xFF000002u);
  rt::present_frame();
  const headless::kept_calls calls = headless::kept();
  ASSERT_EQ(calls.drawings.size(), 3u);
  EXPECT_TRUE(calls.drawings[0].drawing.newer);
  EXPECT_FALSE(calls.drawings[1].drawing.newer);
  EXPECT_EQ(calls.drawings[1].pixels[0], 0xFF000001u);
  EXPECT_TRUE(calls.drawings[2].drawing.newer);
  EXPECT_EQ(calls.drawings[2].pixels[0], 0xFF000002u);
  // The redraw of an unchanged frame saves the upload but is still shown.
  EXPECT_EQ(calls.shows, 3);
}

TEST_F(PresentThroughPort, TheDrawingNamesItsFrameAndTheRowsChangedSinceAnEarlierOne) {
  rt::window_resized(640, 480);
  publish(640, 480, 0xFF000001u);
  rt::present_frame();
  // The publisher's next number less one is that of the frame just published.
  const std::uint64_t first = frames_.next_number() - 1;
  // The composer's note of the rows that changed since the frame before.
  const rt::composing_slot taken = rt::take_slot_for_composing(frames_.take_number());
  ASSERT_NE(taken.slot, nullptr);
  rt::frame_slot& slot = *taken.slot;
  const rt::frame_slot* shown = rt::shown_frame_slot();
  ASSERT_NE(shown, nullptr);
  const std::size_t bytes = 640u * 480u * sizeof(std::uint32_t);
  // Capacity counts bytes, not pixels: 640 * 480 * 4 = 1228800 here. The old block is freed and
  // not copied, because the whole picture is written next.
  if (slot.capacity < bytes) {
    std::free(slot.pixels);
    slot.pixels = static_cast<std::uint32_t*>(std::malloc(bytes));
    slot.capacity = bytes;
  }
  // The slot needs a full picture and not just the changed rows, so it starts from the one being
  // shown.
  std::memcpy(slot.pixels, shown->pixels, bytes);
  slot.width = 640;
  slot.height = 480;
  // The changed rows have a meaning only relative to this frame number, so the three fields are
  // set together.
  slot.changes_since = first;
  slot.changed_top = 17;
  slot.changed_bottom = 29;
  rt::publish_frame(slot);
  rt::present_frame();
  const headless::kept_calls calls = headless::kept();
  ASSERT_EQ(calls.drawings.size(), 2u);
  EXPECT_EQ(calls.drawings[0].drawing.frame_number, first);
  const rt::frame_drawing& second = calls.drawings[1].drawing;
  EXPECT_TRUE(second.newer);
  EXPECT_EQ(second.frame_number, first + 1);
  EXPECT_EQ(second.changes_since, first);
  EXPECT_EQ(second.changed_top, 17);
  EXPECT_EQ(second.changed_bottom, 29);
}

// A pause holds back the show but not the drawing. The picture drawn meanwhile counts as pending
// once the pause ends, without a new frame being published.
TEST_F(PresentThroughPort, APausedPictureIsDrawnButShownOnlyAfterThePause) {
  rt::window_resized(640, 480);
  rt::pause_state.store(1);
  publish(640, 480, 0xFF0000AAu);
  rt::present_frame();
  EXPECT_EQ(headless::kept().drawings.size(), 1u);
  EXPECT_EQ(headless::kept().shows, 0);
  EXPECT_FALSE(rt::presentation_pending());  // still paused: nothing to show yet
  rt::pause_state.store(0);
  EXPECT_TRUE(rt::presentation_pending());
  rt::present_frame();
  EXPECT_EQ(headless::kept().shows, 1);
}

TEST_F(PresentThroughPort, ANewFrameSizeAsksTheWindowForItAndToPresentAgain) {
  rt::window_resized(640, 480);
  publish(640, 480, 0xFF000001u);
  rt::present_frame();
  // Drops the calls of the first frame, so that the one client size expected below can only come
  // from the new frame.
  headless::forget_kept();
  publish(640, 350, 0xFF000002u);
  EXPECT_TRUE(rt::present_frame());  // again: the window is being resized
  const headless::kept_calls calls = headless::kept();
  ASSERT_EQ(calls.client_sizes.size(), 1u);
  EXPECT_EQ(calls.client_sizes[0], std::make_pair(640, 350));
}

TEST_F(PresentThroughPort, OnlyAWindowSizedByHandIsThePlayersScale) {
  rt::window_scale.store(1);
  rt::window_resized(640, 480);
  publish(640, 480, 0xFF000001u);
  rt::present_frame();
  // Zero stands for no choice made yet.
  rt::chosen_window_scale.store(0);
  // The counter is not reset by the fixture, so the test checks how far it moves rather than its
  // value.
  const int steps_before = rt::full_screen_steps.load();

  // The player drags the border: the window now holds the frame twice.
  rt::window_resized(1300, 1000);
  publish(640, 480, 0xFF000002u);
  rt::present_frame();
  // 1300 / 640 and 1000 / 480 both come to 2 whole frames.
  EXPECT_EQ(rt::chosen_window_scale.load(), 2);

  // A screen-mode change sizes the window to the scale again: the host's size, not a choice.
  publish(640, 350, 0xFF000003u);
  rt::present_frame();
  const std::vector<std::pair<int, int>> sizes = headless::kept().client_sizes;
  ASSERT_FALSE(sizes.empty());
  // The size asked for is the frame times window_scale, which is still 1, and not times the chosen
  // 2.
  EXPECT_EQ(sizes.back(), std::make_pair(640, 350));
  // The test answers as the window would, with exactly the size asked for; that must not be taken
  // for a choice of 1.
  rt::window_resized(640, 350);
  publish(640, 350, 0xFF000004u);
  rt::present_frame();
  EXPECT_EQ(rt::chosen_window_scale.load(), 2);

  // Full screen's size is no window size, and Alt+Enter is counted.
  rt::step_full_screen();
  // Three whole 640 by 350 frames fit into this size, so a chosen scale of 3 below would mean that
  // full screen had been counted as a window.
  rt::window_resized(1920, 1080);
  publish(640, 350, 0xFF000005u);
  rt::present_frame();
  EXPECT_EQ(rt::chosen_window_scale.load(), 2);
  EXPECT_EQ(rt::full_screen_steps.load(), steps_before + 1);

  // Dragging back to the scale shown is a choice too, once the player has chosen.
  rt::fullscreen_mode.store(0);
  rt::fullscreen_request.store(-1);
  rt::smooth_scaling.store(0);
  rt::window_resized(700, 400);
  publish(640, 350, 0xFF000006u);
  rt::present_frame();
  EXPECT_EQ(rt::chosen_window_scale.load(), 1);
  // The fixture does not reset this flag, so the test clears its own choice.
  rt::chosen_window_scale.store(0);
}

// Wakes are counted for the whole test: two presentation requests make one, and the raise, a
// separate request, makes the second. Taking a request clears it, so a second take finds nothing.
TEST_F(PresentThroughPort, RequestsFromOtherThreadsWakeTheLoopOnceAndAreTakenOnce) {
  rt::request_presentation();
  rt::request_presentation();
  EXPECT_EQ(headless::kept().wakes, 1);  // a presentation still asked for needs no second wake
  EXPECT_TRUE(rt::take_presentation_request());
  EXPECT_FALSE(rt::take_presentation_request());
  rt::request_window_raise();
  EXPECT_EQ(headless::kept().wakes, 2);
  EXPECT_TRUE(rt::take_raise_request());
  EXPECT_FALSE(rt::take_raise_request());
}

}  // namespace
