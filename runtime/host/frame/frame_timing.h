// The frame cadence: the frame thread passes every 16 ms and composes a frame on every second
// pass, so a frame follows about every 32 ms. The replay's pictures are taken at the same
// moments of the recorded clock, and the text screen's blinking counts these frames.
#pragma once

#include <cstdint>

namespace rt {

// One pass of the frame thread: a frame on every second pass, the lock keys on the others.
inline constexpr int frame_pass_ms = 16;

// The time between two frames.
inline constexpr std::uint64_t frame_interval_ms = 2 * frame_pass_ms;

}  // namespace rt
