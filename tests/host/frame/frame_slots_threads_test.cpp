// The frame slots' hand-over under two threads at full speed: first the protocol alone, a
// publisher filling slots with numbered frames while a taker takes the most recent one; then
// between the real composer (compose_frame on an ever-changing visible page) and the real
// presentation choice, as present_frame makes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "runtime/graphics/image_table.h"
#include "runtime/host/frame/compose_frame.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/host/frame/layer_order.h"
#include "support/fresh_screen.h"
#include "support/message_box_recorder.h"

namespace {

using screen_test::fresh_screen;
using screen_test::take_error;

constexpr int page_width = 16;
constexpr int page_height = 8;
constexpr int page_pixels = page_width * page_height;

// The page's palette is set so that colour index k becomes the pixel value colour(k).
std::uint32_t color(int index) { return 0xFF000000u | static_cast<std::uint32_t>(index & 255); }

// Picture `step` of the program: pixel i in colour step + i, never one colour all over.
void draw_picture(rt::image_record& page, std::uint32_t step) {
  for (int i = 0; i < page_pixels; ++i) page.pixels[i] = static_cast<std::uint8_t>(step + i);
}

// Whether a frame shows one picture of draw_picture throughout.
bool whole_picture(const std::vector<std::uint32_t>& pixels) {
  const int step = static_cast<int>(pixels[0] & 255);
  for (int i = 0; i < page_pixels; ++i) {
    if (pixels[i] != color(step + i)) return false;
  }
  return true;
}

int slots_in(rt::slot_state state) {
  int count = 0;
  for (const rt::frame_slot& slot : rt::frame_slots) count += slot.state.load() == state;
  return count;
}

// ---- The protocol alone ----

constexpr int protocol_frame_words = 64;

// Word i of frame `number`: every word tells which frame it belongs to.
std::uint32_t frame_word(std::uint64_t number, int i) {
  return static_cast<std::uint32_t>(number * 2654435761u) + static_cast<std::uint32_t>(i);
}

// Whether the slot holds frame `number` whole.
bool holds_whole_frame(const rt::frame_slot& slot, std::uint64_t number) {
  if (slot.pixels == nullptr || slot.width != protocol_frame_words || slot.height != 1) return false;
  for (int i = 0; i < protocol_frame_words; ++i) {
    if (slot.pixels[i] != frame_word(number, i)) return false;
  }
  return true;
}

TEST(FrameSlotsThreads, TheTakerSeesOnlyWholePublishedFramesInOrderNeverOneBeingWritten) {
  rt::reset_frame_slots();
  rt::newest_frame.store(0);
  // Set by the publisher around its writes into a slot's pixels, read by the taker: a slot the
  // taker presents must never be one the publisher is writing.
  std::atomic<int> being_written[3] = {0, 0, 0};
  std::atomic<bool> done{false};     // writer: the publisher; reader: the taker
  std::atomic<int> frames_taken{0};  // writer: the taker; reader: the publisher
  std::atomic<int> no_slot{0};       // writer: the publisher; read after the join
  std::uint64_t last_published = 0;  // publisher; read after the join

  // The publisher plays the frame thread: it takes a slot, writes a numbered frame into it and
  // publishes it; every fifth pass it builds nothing and puts the slot back, keeping its frame
  // when that is the newest published, as the composer does. It goes on until the taker has
  // taken 5000 new frames, however long a loaded machine takes for that (up to 30 s).
  std::thread publisher([&] {
    const rt::frame_slot* last_slot = nullptr;
    const auto latest_end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (std::uint64_t number = 1; frames_taken.load() < 5000 && std::chrono::steady_clock::now() < latest_end;
         ++number) {
      const rt::composing_slot taken = rt::take_slot_for_composing(number);
      if (taken.slot == nullptr) {
        no_slot.fetch_add(1);
        continue;
      }
      rt::frame_slot& slot = *taken.slot;
      if (number % 5 == 0) {
        rt::put_back_slot(taken, number, taken.was_ready && &slot == last_slot);
        continue;
      }
      std::atomic<int>& writing = being_written[&slot - rt::frame_slots];
      writing.store(1);
      if (slot.pixels == nullptr) {
        slot.pixels = static_cast<std::uint32_t*>(std::malloc(protocol_frame_words * sizeof(std::uint32_t)));
        slot.capacity = protocol_frame_words * sizeof(std::uint32_t);
      }
      slot.width = protocol_frame_words;
      slot.height = 1;
      for (int i = 0; i < protocol_frame_words; ++i) slot.pixels[i] = frame_word(number, i);
      writing.store(0);
      rt::publish_frame(slot);
      last_published = number;
      last_slot = &slot;
    }
    done.store(true);
  });

  // The taker plays the window thread: it takes the slot to present and checks it.
  std::string fault;
  std::uint64_t shown = 0;
  int shown_slot = -1;
  int new_frames = 0;
  const auto take_and_check = [&]() -> std::string {
    const rt::presentation_choice choice = rt::take_slot_for_presentation();
    if (choice.slot < 0) return shown_slot < 0 ? "" : "nothing to present after a frame was shown";
    const rt::frame_slot& slot = rt::frame_slots[choice.slot];
    if (slot.state.load() != rt::slot_state::displayed) return "presented a slot that is not displayed";
    if (being_written[choice.slot].load() != 0) return "presented a slot being written";
    const std::uint64_t number = slot.frame_number.load();
    if (!holds_whole_frame(slot, number)) return "presented a frame that is not whole";
    if (being_written[choice.slot].load() != 0) return "the presented slot was written while read";
    if (!choice.newer)
      return choice.slot == shown_slot && number == shown ? "" : "an old choice that is not the frame shown";
    if (number <= shown) return "a frame older than one already shown";
    shown = number;
    shown_slot = choice.slot;
    frames_taken.store(++new_frames);
    return "";
  };
  while (!done.load() && fault.empty()) fault = take_and_check();
  publisher.join();
  ASSERT_EQ(fault, "");
  EXPECT_EQ(no_slot.load(), 0) << "the publisher found no slot for a pass";
  EXPECT_GE(new_frames, 5000) << "the slots hardly changed hands";
  EXPECT_EQ(slots_in(rt::slot_state::being_composed), 0);

  // With the publisher gone, the last frame it published is the one presented next.
  ASSERT_EQ(take_and_check(), "");
  EXPECT_EQ(shown, last_published);
  EXPECT_EQ(slots_in(rt::slot_state::displayed), 1);
  rt::reset_frame_slots();
}

// ---- The real composer and the real presentation choice ----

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
      if (held.state.load() != rt::slot_state::displayed) return "the shown slot left the displayed state";
      if (held.frame_number.load() != number_) return "the shown slot got another frame number";
      if (!same_pixels(held)) return "a frame changed while displayed";
    }
    const rt::presentation_choice choice = rt::take_slot_for_presentation();
    if (choice.slot < 0) return slot_ < 0 ? "" : "nothing to present after a frame was shown";
    const rt::frame_slot& chosen = rt::frame_slots[choice.slot];
    if (chosen.state.load() != rt::slot_state::displayed) return "presented a slot that is not displayed";
    if (slots_in(rt::slot_state::displayed) != 1) return "more than one slot displayed";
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

TEST(FrameSlotsThreads, ThePresentationSeesWholeFramesInOrderAndEndsOnTheNewest) {
  // A small 256-colour visible page, so that a frame costs little and the slots change hands often.
  fresh_screen(13);
  const int image = rt::new_image(page_width, page_height, 256, rt::image_mode_given);
  rt::set_screen_mode(image, 0, 0, 0, 0, rt::screen_mode_given);
  ASSERT_EQ(take_error(), 0);
  rt::image_record& page = *rt::display_image.load();
  ASSERT_EQ(page.width, page_width);
  ASSERT_EQ(page.height, page_height);
  for (int k = 0; k < 256; ++k) page.palette[k] = color(k);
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
  std::atomic<bool> done{false};     // writer: the frame thread; reader: the window thread
  std::atomic<int> frames_taken{0};  // writer: the window thread; reader: the frame thread
  std::uint32_t step = 0;            // frame thread; read after the join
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
  EXPECT_EQ(slots_in(rt::slot_state::being_composed), 0);
  EXPECT_GE(window.new_frames(), 100) << "the slots hardly changed hands";

  // With both threads still, the newest frame built is the one presented next.
  std::uint64_t newest_built = 0;
  for (const rt::frame_slot& slot : rt::frame_slots) {
    const rt::slot_state state = slot.state.load();
    if (state == rt::slot_state::ready || state == rt::slot_state::displayed) {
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
  EXPECT_EQ(window.pixels()[0], color(static_cast<int>(step)));
  EXPECT_EQ(slots_in(rt::slot_state::displayed), 1);
  EXPECT_EQ(slots_in(rt::slot_state::being_composed), 0);

  rt::reset_frame_slots();
}

}  // namespace
