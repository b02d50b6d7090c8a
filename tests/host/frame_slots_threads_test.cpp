// The frame slots between the real composer and the real presentation choice, run at full speed:
// the frame thread composes an ever-changing visible page with compose_frame while the window
// thread takes the slot to show with take_slot_for_presentation, as present_frame does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "support/fresh_screen.h"
#include "runtime/graphics/image_table.h"
#include "runtime/host/compose_frame.h"
#include "runtime/host/frame_slot.h"
#include "runtime/host/presentation.h"
#include "runtime/host/private/frame_fit.h"
#include "support/message_box_recorder.h"

namespace {

using screen_test::fresh_screen;
using screen_test::take_error;

constexpr int page_width = 16;
constexpr int page_height = 8;
constexpr int page_pixels = page_width * page_height;

// The page's palette is set so that colour index k becomes the pixel value colour(k).
std::uint32_t colour(int index) { return 0xFF000000u | static_cast<std::uint32_t>(index & 255); }

// Picture `step` of the program: pixel i in colour step + i, never one colour all over.
void draw_picture(rt::image_record& page, std::uint32_t step) {
  for (int i = 0; i < page_pixels; ++i) page.pixels[i] = static_cast<std::uint8_t>(step + i);
}

// Whether a frame shows one picture of draw_picture throughout.
bool whole_picture(const std::vector<std::uint32_t>& pixels) {
  const int step = static_cast<int>(pixels[0] & 255);
  for (int i = 0; i < page_pixels; ++i) {
    if (pixels[i] != colour(step + i)) return false;
  }
  return true;
}

int slots_in(int state) {
  int count = 0;
  for (const rt::frame_slot& slot : rt::frame_slots) count += slot.state.load() == state;
  return count;
}

// The window thread's side: presents as present_frame does and checks what the slots hold.
class window_side {
 public:
  // The frame shown until the next call: its number and a copy of its pixels.
  std::uint64_t number() const { return number_; }
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }
  int new_frames() const { return new_frames_; }

  // One presentation. Returns what went wrong, or "" when the slots behaved.
  std::string present_once() {
    if (slot_ >= 0) {
      // Only this thread moves a displayed slot on, so until the next choice the frame shown
      // since the last call must still be there, untouched.
      const rt::frame_slot& held = rt::frame_slots[slot_];
      if (held.state.load() != rt::slot_displayed) return "the shown slot left the displayed state";
      if (held.frame_number.load() != number_) return "the shown slot got another frame number";
      if (!same_pixels(held)) return "a frame changed while displayed";
    }
    const rt::presentation_choice choice = rt::take_slot_for_presentation();
    if (choice.slot < 0) return slot_ < 0 ? "" : "nothing to present after a frame was shown";
    const rt::frame_slot& chosen = rt::frame_slots[choice.slot];
    if (chosen.state.load() != rt::slot_displayed) return "presented a slot that is not displayed";
    if (slots_in(rt::slot_displayed) != 1) return "more than one slot displayed";
    const std::uint64_t number = chosen.frame_number.load();
    if (!choice.newer) {
      if (choice.slot != slot_ || number != number_) return "an old choice that is not the frame shown";
      return "";
    }
    if (number <= number_) return "an older frame after a newer one";
    if (chosen.width != page_width || chosen.height != page_height) return "a frame of the wrong size";
    slot_ = choice.slot;
    number_ = number;
    pixels_.assign(chosen.pixels, chosen.pixels + page_pixels);  // as the upload reads it
    ++new_frames_;
    if (!whole_picture(pixels_)) return "a frame that is not one whole picture";
    return "";
  }

 private:
  bool same_pixels(const rt::frame_slot& slot) const {
    for (int i = 0; i < page_pixels; ++i) {
      if (slot.pixels[i] != pixels_[i]) return false;
    }
    return true;
  }

  int slot_ = -1;
  std::uint64_t number_ = 0;
  std::vector<std::uint32_t> pixels_;
  int new_frames_ = 0;
};

TEST(frame_slots_threads, the_presentation_sees_whole_frames_in_order_and_ends_on_the_newest) {
  // A small 256-colour visible page, so that a frame costs little and the slots change hands often.
  fresh_screen(13);
  const int image = rt::new_image(page_width, page_height, 256, rt::image_mode_given);
  rt::set_screen_mode(image, 0, 0, 0, 0, rt::screen_mode_given);
  ASSERT_EQ(take_error(), 0);
  rt::image_record& page = *rt::display_image.load();
  ASSERT_EQ(page.width, page_width);
  ASSERT_EQ(page.height, page_height);
  for (int k = 0; k < 256; ++k) page.palette[k] = colour(k);
  rt::reset_frame_slots();
  rt::reset_frame_composer();
  rt::newest_frame.store(0);
  rt::force_frame.store(0);
  rt::layer_order[0].store(1);
  // The composer's alert when it finds no slot for a pass. The window thread holds every slot
  // only for an instant (while it checks an older ready slot for freeing), which the composer
  // waits out, so the alert must never come.
  test_support::message_box_recorder boxes;

  // The frame thread plays the program too: before each pass it draws a new picture, so that
  // every pass builds a frame. A program thread of its own would make three busy threads, and on
  // a machine with two cores the frame and window threads would then mostly take turns instead of
  // meeting in the hand-over.
  // The passes go on for a second, and beyond it until the window has taken 200 new frames, so
  // that a loaded machine gives the hand-over as many meetings as an idle one (up to 30 s).
  std::atomic<bool> done{false};       // writer: the frame thread; reader: the window thread
  std::atomic<int> frames_taken{0};    // writer: the window thread; reader: the frame thread
  std::uint32_t step = 0;              // frame thread; read after the join
  std::thread frame_thread([&] {
    const auto start = std::chrono::steady_clock::now();
    const auto least_end = start + std::chrono::seconds(1);
    const auto latest_end = start + std::chrono::seconds(30);
    for (;;) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= latest_end || (now >= least_end && frames_taken.load() >= 200)) break;
      draw_picture(page, ++step);
      rt::compose_frame();
    }
    done.store(true);
  });
  window_side window;
  std::string fault;
  while (!done.load() && fault.empty()) {
    fault = window.present_once();
    frames_taken.store(window.new_frames());
  }
  frame_thread.join();
  ASSERT_EQ(fault, "");
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{}) << "the composer found no slot for a pass";
  EXPECT_EQ(slots_in(rt::slot_composing), 0);
  EXPECT_GE(window.new_frames(), 100) << "the slots hardly changed hands";

  // With both threads still, the newest frame built is the one presented next.
  std::uint64_t newest_built = 0;
  for (const rt::frame_slot& slot : rt::frame_slots) {
    const int state = slot.state.load();
    if (state == rt::slot_ready || state == rt::slot_displayed) {
      newest_built = std::max(newest_built, slot.frame_number.load());
    }
  }
  ASSERT_EQ(window.present_once(), "");
  EXPECT_EQ(window.number(), newest_built) << "the last frame built never reached the screen";

  // One more picture, composed and presented whole.
  draw_picture(page, ++step);
  rt::compose_frame();
  ASSERT_EQ(window.present_once(), "");
  EXPECT_EQ(window.number(), rt::newest_frame.load());
  EXPECT_EQ(window.pixels()[0], colour(static_cast<int>(step)));
  EXPECT_EQ(slots_in(rt::slot_displayed), 1);
  EXPECT_EQ(slots_in(rt::slot_composing), 0);

  rt::reset_frame_slots();
}

}  // namespace
