// The headless platform: the host with no window and no display. Frames are kept for the caller,
// keys, resizes, damage and the close button come from the caller, boxes are answered as the
// caller says. It makes no system call beyond the run-time's own. The host's tests drive the
// window's loop through it, and the timedemo runs on it; a build may choose it as its platform
// (-DSKELL_PLATFORM=headless) for a game that runs with nobody watching.
//
// It behaves as a well-kept window does: a client size or full screen asked for is reported back
// (host_window_resized) at the loop's next turn, full screen with the desktop's size.
//
// Threads: the caller's events and wakes may come from any thread; they are reported on the
// thread that runs the turns (the window thread), in run_turns or run_event_loop. What it kept is
// read with kept(), a copy taken under its lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/base/errors.h"
#include "runtime/host/port/platform.h"

namespace rt::headless {

// Its table, to install (install_platform) or to compare with.
const host_platform& headless_platform();

// A picture the host drew: the drawing as given, but for its pixels, which are copied into
// `pixels` (the pointer is null here); `shown` once show_drawn_frame followed it.
struct kept_drawing {
  frame_drawing drawing;
  std::vector<std::uint32_t> pixels;
  bool shown = false;
};

struct kept_box {
  std::string text;
  std::string title;
  message_style style = message_style::ok;
};

// What the host asked of it, the latest kept_limit of each list, counts in full.
inline constexpr std::size_t kept_limit = 64;
struct kept_calls {
  std::vector<kept_drawing> drawings;
  std::uint64_t drawings_made = 0;
  int shows = 0;  // show_drawn_frame
  int wakes = 0;
  int raises = 0;
  int full_screen_entries = 0;
  std::vector<std::pair<int, int>> client_sizes;  // set_client_size, in order
  std::vector<kept_box> boxes;
  int box_endings = 0;  // end_message_boxes
  std::vector<saved_file_report> saved_files;
  bool window_open = false;  // open_window succeeded and close_window has not come
  std::uint64_t turns = 0;   // host_loop_turn calls made by run_turns and run_event_loop
};

// A copy of what it kept.
kept_calls kept();
// Forgets what it kept (the window's state and events still queued stay).
void forget_kept();
// Forgets everything: what it kept, the events queued, the window, the desktop and the answers.
void reset();

// ---- Set by the caller ----
// The desktop it reports (1920 by 1080, asked scale 1, until set); `present` false: no display
// (read_desktop and open_window fail).
void set_desktop(const desktop_metrics& desktop, bool present = true);
// The answer every later box gets: `yes_no` for the Yes/No style, OK for the others; `failed`:
// no box can be shown. Yes until set.
void set_box_answer(message_answer yes_no);
// Called on the window thread as the window closes (close_window: the process ends next).
void set_window_closed_observer(void (*observer)());

// ---- The caller's events (any thread), reported at the next turn ----
void press_key(int physical_key, std::int32_t value, bool repeat = false);
void release_key(int physical_key);
void set_key_state(const platform_key_state& state);
void press_close_button();
void resize_window(int width, int height);
void damage_window();

// Window thread: reports the events queued and calls host_loop_turn, again while it asks for
// another turn (reporting what came meanwhile), as run_event_loop does after each wake; at most
// `most_turns` turns. The answer is the turns made.
int run_turns(int most_turns = 100);

}  // namespace rt::headless
