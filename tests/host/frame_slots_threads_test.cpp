// The frame slots between a composer that takes the newest free or oldest ready slot and the
// presentation's choice of the newest ready slot, run at full speed on two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "runtime/host/frame_slot.h"
#include "runtime/host/private/frame_fit.h"

namespace {

constexpr int pixel_count = 64;

// The composer's rule: the highest-numbered free slot, else the oldest ready one.
rt::frame_slot* take_for_composing() {
  for (;;) {
    rt::frame_slot* chosen = nullptr;
    std::uint64_t oldest = 0;
    for (rt::frame_slot& slot : rt::frame_slots) {
      if (slot.state.load() != rt::slot_ready) continue;
      const std::uint64_t number = slot.frame_number.load();
      if (chosen == nullptr || number < oldest) chosen = &slot, oldest = number;
    }
    for (rt::frame_slot& slot : rt::frame_slots) {
      if (slot.state.load() == rt::slot_free) chosen = &slot;
    }
    if (chosen == nullptr) return nullptr;
    int expected = chosen->state.load();
    if (expected != rt::slot_free && expected != rt::slot_ready) continue;
    if (chosen->state.compare_exchange_strong(expected, rt::slot_composing)) return chosen;
  }
}

TEST(frame_slots_threads, the_presentation_sees_whole_frames_in_order_and_ends_on_the_newest) {
  rt::reset_frame_slots();
  for (rt::frame_slot& slot : rt::frame_slots) {
    slot.pixels = static_cast<std::uint32_t*>(std::calloc(pixel_count, sizeof(std::uint32_t)));
    slot.capacity = pixel_count * sizeof(std::uint32_t);
    slot.width = pixel_count;
    slot.height = 1;
  }
  constexpr std::uint64_t frames = 20000;
  std::atomic<bool> composing_done{false};  // writer: the composer; reader: the presenter
  std::uint64_t last_composed = 0;          // composer only, read after join

  std::thread composer([&] {
    for (std::uint64_t number = 1; number <= frames; ++number) {
      rt::frame_slot* slot = take_for_composing();
      if (slot == nullptr) continue;  // all held: this frame is skipped
      slot->frame_number.store(number);
      for (int i = 0; i < pixel_count; ++i) slot->pixels[i] = static_cast<std::uint32_t>(number);
      slot->state.store(rt::slot_ready);
      rt::newest_frame.store(number);
      last_composed = number;
    }
    composing_done.store(true);
  });

  std::string fault;
  std::uint64_t last_shown = 0;
  auto present_once = [&] {
    const rt::presentation_choice choice = rt::take_slot_for_presentation();
    if (choice.slot < 0) return;
    const rt::frame_slot& slot = rt::frame_slots[choice.slot];
    if (slot.state.load() != rt::slot_displayed) fault = "presented a slot that is not displayed";
    const std::uint64_t number = slot.frame_number.load();
    for (int i = 0; i < pixel_count; ++i) {
      if (slot.pixels[i] != static_cast<std::uint32_t>(number)) fault = "a frame changed while displayed";
    }
    if (number < last_shown) fault = "an older frame after a newer one";
    last_shown = number;
    int displayed = 0;
    for (const rt::frame_slot& other : rt::frame_slots) displayed += other.state.load() == rt::slot_displayed;
    if (displayed != 1) fault = "more than one slot displayed";
  };
  std::thread presenter([&] {
    while (!composing_done.load() && fault.empty()) present_once();
  });
  composer.join();
  presenter.join();
  ASSERT_EQ(fault, "");
  present_once();
  ASSERT_EQ(fault, "");
  EXPECT_EQ(last_shown, last_composed) << "the last frame composed never reached the screen";
  rt::reset_frame_slots();
}

}  // namespace
