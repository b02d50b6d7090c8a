// The three frame buffers between the frame thread, which composes frames into them, and the
// window thread, which presents them.
//
// A slot moves free (1) -> being composed (2) -> ready (3) -> displayed (4) -> free. Every move
// out of ready is a compare-and-exchange, so the frame thread taking the oldest ready slot for a
// new frame and the window thread choosing it for display can never both win.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace rt {

inline constexpr int slot_free = 1;
inline constexpr int slot_composing = 2;
inline constexpr int slot_ready = 3;
inline constexpr int slot_displayed = 4;

struct frame_slot {
  // Writers: the frame thread (free -> composing -> ready or free, ready -> composing) and the
  // window thread (ready -> displayed, ready or displayed -> free). Readers: both.
  std::atomic<int> state{slot_free};
  // Writer: the frame thread when composition starts. Readers: both threads.
  std::atomic<std::uint64_t> frame_number{0};
  // Written by the frame thread while the slot is being composed; read by the window thread only
  // after it saw the slot ready (the state store publishes them).
  std::uint32_t* pixels = nullptr;  // width * height words 0xAARRGGBB, row-major
  int width = 0;
  int height = 0;
  std::size_t capacity = 0;         // bytes allocated for pixels; grows, never shrinks
  // The frame number of the palette picture, or of the text picture, the pixels hold as the
  // composer left them; 0 when they hold none of that kind. Frame thread only. On a cache line of
  // their own: the frame thread writes them on every pass, and on the line of the state words
  // those writes would keep taking the line away from the window thread's compare-and-exchange.
  alignas(64) std::uint64_t palette_picture = 0;
  std::uint64_t text_picture = 0;
};

extern frame_slot frame_slots[3];

// frame_number of the newest composition. Writer: compose_frame (frame thread), at the end of
// every call that took a slot. Reader: present_frame (window thread).
extern std::atomic<std::uint64_t> newest_frame;

// Composing passes of the frame thread. Writer: the frame thread. Readers: compose_frame (blink
// phases) on the same thread, and tests.
extern std::atomic<std::uint64_t> frame_counter;

// 1 makes the next graphics composition build a frame. Writers: Alt+Enter (window thread) sets
// it, compose_frame (frame thread) clears it after each built frame.
extern std::atomic<int> force_frame;

// A slot was just moved to ready holding frame `number`: it becomes the newest frame and the
// window thread is woken to present it. Any thread that fills slots (the frame thread).
void publish_frame(std::uint64_t number);

// Returns the three slots to their start-up state: free, frame number 0, no pixels, size 0, no
// palette or text picture.
void reset_frame_slots();

}  // namespace rt
