// Frame composition: the frame thread turns the visible page (display_image) into a 32-bit frame
// in a free frame slot, about every 32 ms, for the window thread to present.
//
// It works incrementally: no frame when nothing visible changed, only the changed cells of a text
// screen redrawn (with blinking attributes and the text cursor), and a palette screen converted
// only when its pixels or palette changed. A screen-mode change is kept apart through
// mode_switch_state: the composer grants a pending request and stays away while it is granted.
#pragma once

#include <atomic>
#include <cstdint>

namespace rt {

// Composing passes of the frame thread. Writer: the frame thread. Readers: compose_frame (blink
// phases) on the same thread, and tests.
extern std::atomic<std::uint64_t> frame_counter;

// 1 makes the next graphics composition build a frame. Writers: the full-screen step of the
// presentation (window thread) sets it, compose_frame (frame thread) clears it after each built
// frame.
extern std::atomic<int> force_frame;

// One composing pass (frame thread only, while auto_display is non-zero). True when it built a
// frame.
bool compose_frame();

// Drops the composer's caches and restarts its frame numbering at 1, as at start-up (tests).
void reset_frame_composer();

// The text cursor inside a cell: `count` whole lines from line `first` down; count 0 = no cursor.
struct cursor_lines {
  int first;
  int count;
};

// The cursor lines for scan lines `start` to `end` (classic 8-line numbering) in a cell
// `cell_height` pixels high.
cursor_lines text_cursor_lines(int start, int end, int cell_height);

}  // namespace rt
