// The screen-change hand-over with the frame composer running on its own thread: the program
// thread replaces the screen over and over while the composer composes and a stand-in for the
// window thread presents; every mode change waits for the composer's grant, and frames always
// describe a whole screen.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "runtime/base/threads.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/host/frame/compose_frame.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/host/frame/layer_order.h"
#include "support/fresh_screen.h"
#include "support/message_box_recorder.h"

namespace {

using screen_test::fresh_screen;
using screen_test::take_error;

// The frame thread (composer) and the window thread (presenter) for the length of a test.
class running_host {
 public:
  running_host() {
    rt::reset_frame_slots();
    rt::reset_frame_composer();
    rt::layer_order[0].store(1);
    rt::frame_loop_started.store(1);  // screen changes now need the composer's grant
    composer_ = std::thread([this] {
      while (!stop_.load()) {
        rt::compose_frame();
        rt::frame_counter.fetch_add(1);
        passes_.fetch_add(1);
        rt::sleep_ms(1);
      }
    });
    presenter_ = std::thread([this] {
      while (!stop_.load()) {
        present();
        rt::sleep_ms(1);
      }
    });
  }

  ~running_host() {
    stop_.store(true);
    composer_.join();
    presenter_.join();
    rt::frame_loop_started.store(0);
  }

  // Waits until the composer made `count` more passes.
  void wait_passes(int count) {
    const int target = passes_.load() + count;
    while (passes_.load() < target) rt::sleep_ms(1);
  }

  // Size and first pixel of the last frame shown.
  struct shown {
    int width = 0, height = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint64_t number = 0;
  };
  shown last_shown() {
    shown copy;
    copy.width = shown_width_.load();
    copy.height = shown_height_.load();
    copy.first = shown_first_.load();
    copy.last = shown_last_.load();
    copy.number = shown_number_.load();
    return copy;
  }

  int torn_frames() const { return torn_.load(); }

 private:
  // Alerts of the composer answered without a window; first in, so last out, after the joins.
  test_support::message_box_recorder boxes_;
  // Shows the newest ready frame (ready -> displayed by compare-and-exchange, as the window
  // thread does) and frees the others it had.
  void present() {
    rt::frame_slot* newest = nullptr;
    for (rt::frame_slot& slot : rt::frame_slots) {
      if (slot.state.load() == rt::slot_state::ready &&
          (newest == nullptr || slot.frame_number.load() > newest->frame_number.load())) {
        newest = &slot;
      }
    }
    if (newest == nullptr) return;
    rt::slot_state ready = rt::slot_state::ready;
    if (!newest->state.compare_exchange_strong(ready, rt::slot_state::displayed)) return;  // the composer took it
    for (rt::frame_slot& slot : rt::frame_slots) {
      if (&slot == newest) continue;
      rt::slot_state displayed = rt::slot_state::displayed;
      slot.state.compare_exchange_strong(displayed, rt::slot_state::free);
      rt::slot_state older = rt::slot_state::ready;
      if (slot.frame_number.load() < newest->frame_number.load())
        slot.state.compare_exchange_strong(older, rt::slot_state::free);
    }
    // Read the whole frame, as the upload does.
    std::uint64_t sum = 0;
    const std::size_t count = static_cast<std::size_t>(newest->width) * newest->height;
    for (std::size_t i = 0; i < count; ++i) sum += newest->pixels[i];
    if (newest->state.load() != rt::slot_state::displayed) torn_.fetch_add(1);
    (void)sum;
    shown_width_.store(newest->width);
    shown_height_.store(newest->height);
    shown_first_.store(count != 0 ? newest->pixels[0] : 0);
    shown_last_.store(count != 0 ? newest->pixels[count - 1] : 0);
    shown_number_.store(newest->frame_number.load());
  }

  std::atomic<bool> stop_{false};
  std::atomic<int> passes_{0};
  std::atomic<int> torn_{0};
  std::atomic<int> shown_width_{0}, shown_height_{0};
  std::atomic<std::uint32_t> shown_first_{0}, shown_last_{0};
  std::atomic<std::uint64_t> shown_number_{0};
  std::thread composer_;
  std::thread presenter_;
};

TEST(ModeSwitchHandOver, ScreensReplacedWhileTheComposerRuns) {
  fresh_screen(0);
  running_host host;
  const int modes[] = {12, 9, 0, 13, 12, 1, 0, 10, 11};
  for (int round = 0; round < 40; ++round) {
    const int mode = modes[round % 9];
    rt::set_screen_mode(mode, 0, 0, 0, 0, rt::screen_mode_given);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(rt::mode_switch_state.load(), 0);
    // Draw while the composer reads: fill the page with a colour, print a cell, flip pages.
    rt::image_record& page = *rt::dest_image;
    const std::size_t bytes = static_cast<std::size_t>(page.width) * page.height * page.bytes_per_pixel;
    for (std::size_t i = 0; i < bytes; i += 7) page.pixels[i] = static_cast<std::uint8_t>(round & page.color_mask);
    if (mode == 12) {
      rt::set_screen_mode(0, 0, 1, 1, 0, rt::screen_active_given | rt::screen_visual_given);
      rt::set_screen_mode(0, 0, 0, 0, 0, rt::screen_active_given | rt::screen_visual_given);
      rt::set_width(0, 80, 60, 3);  // frees page 1 under the hand-over
    }
    if (mode == 0) rt::set_width(0, 40, 25, 3);
    ASSERT_EQ(take_error(), 0);
    if (round % 5 == 0) host.wait_passes(2);
  }

  // The last screen: mode 12 with a known picture reaches the window whole.
  rt::set_screen_mode(12, 0, 0, 0, 0, rt::screen_mode_given);
  rt::image_record& page = *rt::dest_image;
  page.pixels[0] = 4;
  page.pixels[640 * 480 - 1] = 1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const auto shown = host.last_shown();
    if (shown.width == 640 && shown.height == 480 && shown.first == rt::vga_palette[4] &&
        shown.last == rt::vga_palette[1]) {
      break;
    }
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the last screen was never shown";
    rt::sleep_ms(2);
  }
  EXPECT_EQ(host.torn_frames(), 0);
}

TEST(ModeSwitchHandOver, FontChangeOfTheTextScreenIsHandedOverToo) {
  fresh_screen(0);
  running_host host;
  for (int round = 0; round < 20; ++round) {
    rt::set_font(round % 2 == 0 ? 8 : 16, 0, 0);
    ASSERT_EQ(take_error(), 0);
    host.wait_passes(1);
  }
  rt::set_font(8, 0, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (host.last_shown().height != 200) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no 640 x 200 frame for 25 rows of font 8";
    rt::sleep_ms(2);
  }
  EXPECT_EQ(host.last_shown().width, 640);
}

TEST(ModeSwitchHandOver, ProgramThreadParksWhenTheSystemEndsDuringTheWait) {
  fresh_screen(12);
  // A display host that has stopped composing: the request is never granted.
  rt::frame_loop_started.store(1);
  std::thread program([] { rt::set_screen_mode(9, 0, 0, 0, 0, rt::screen_mode_given); });
  while (rt::mode_switch_state.load() != 1) rt::sleep_ms(1);
  rt::stop_program.store(1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((rt::threads_done.load() & 1) == 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the waiting program thread did not park";
    rt::sleep_ms(1);
  }
  program.detach();  // parked for good, as at the end of the process
  rt::frame_loop_started.store(0);
}

}  // namespace
