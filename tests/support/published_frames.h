// Frames put into the frame slots as the composer publishes them, for tests of what the window
// thread does with them. Each publisher numbers its frames above every frame an earlier one in the
// same process published, so that the presentation, which lives as long as the process, takes
// each new frame as newer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "runtime/host/frame/frame_slot.h"

namespace test_support {

class frame_publisher {
 public:
  frame_publisher() : next_number_(1000 * ++rounds()) {}

  // A frame of width by height pixels, all `color`, published; false (with a failure) when no
  // slot was free.
  bool publish(int width, int height, std::uint32_t color) {
    const rt::composing_slot taken = rt::take_slot_for_composing(next_number_++);
    if (taken.slot == nullptr) {
      ADD_FAILURE() << "no frame slot to compose into";
      return false;
    }
    rt::frame_slot& slot = *taken.slot;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    if (slot.capacity < count * sizeof(std::uint32_t)) {
      std::free(slot.pixels);
      slot.pixels = static_cast<std::uint32_t*>(std::malloc(count * sizeof(std::uint32_t)));
      slot.capacity = count * sizeof(std::uint32_t);
    }
    for (std::size_t i = 0; i < count; ++i) slot.pixels[i] = color;
    slot.width = width;
    slot.height = height;
    rt::publish_frame(slot);
    return true;
  }

  // The number the next frame gets.
  std::uint64_t next_number() const { return next_number_; }
  // Takes a number as publish does, for a test that fills a slot itself.
  std::uint64_t take_number() { return next_number_++; }

 private:
  static int& rounds() {
    static int count = 0;
    return count;
  }
  std::uint64_t next_number_;
};

}  // namespace test_support
