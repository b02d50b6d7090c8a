// The moment a picture of a page shows, which decides what blinks in it: the text screen's
// blinking attributes and cursor count the frames composed, mode 10's colours follow the clock.
// The frame composer takes its moments from frame_counter and ms_clock; a replay takes them from
// the recorded clock, on which a frame follows every frame_interval_ms. Both then find the same
// phases through the same functions.
#pragma once

#include <cstdint>

#include "runtime/graphics/image.h"
#include "runtime/host/frame/frame_timing.h"

namespace rt {

struct picture_moment {
  std::uint64_t frame_count = 0;  // frames composed before this one
  std::uint64_t clock_ms = 0;     // ms_clock at this moment

  // The moment at `time_ms` of a recorded clock: the frames of frame_interval_ms passed by then.
  static constexpr picture_moment at_recorded_time(std::uint64_t time_ms) {
    return {time_ms / frame_interval_ms, time_ms};
  }

  // The text screen's blinking attributes and cursor: the phase flips every 8 frames.
  constexpr int text_blink_phase() const { return static_cast<int>((frame_count / 8) % 2); }

  // Mode 10's blinking colours: the phase flips every 512 ms.
  constexpr int mode10_blink_phase() const { return static_cast<int>((clock_ms >> 9) & 1); }
};

// The phase of whatever blinks on `page` at `moment`: the text screen's attributes and cursor,
// mode 10's colours; 0 for a page on which nothing blinks. Two moments of the same phase show the
// same picture.
int blink_phase_of(const image_record& page, picture_moment moment);

}  // namespace rt
