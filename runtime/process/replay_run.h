// Running a program from a recorded session: in the window at the recorded pace (--replay), or
// without a window as fast as the machine goes (--timedemo, and the tests that replay what they
// recorded). Both take the replay's pictures as the display host shows them, for a clip and for
// the hash over all of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/process/process_threads.h"
#include "runtime/process/replay_pictures.h"

namespace rt {

class gif_clip;

// What a replay without a window came to.
struct headless_replay_result {
  replay_pictures_summary pictures;
  std::uint64_t recorded_ms = 0;  // where it ended: the recording's end, or the program's
  double seconds_taken = 0.0;
};

// Runs `main` on a program thread from the recording the journal holds (started racing, with the
// run-time prepared) until the program ends or the recording runs out, taking the replay's
// pictures (into `clip` when given; `list_frames` keeps each frame's time and hash). The clip is
// not finished here.
headless_replay_result run_headless_replay(main_program_fn main, gif_clip* clip, bool list_frames,
                                           std::FILE* frame_log = nullptr);

// --timedemo: prepares the run-time without a window, replays the recording the journal holds,
// writes the clip `clip_path` asked for (none when empty) and prints its one line:
//   timedemo: 62.4 s recorded, 0.31 s taken, 201x real time, 563 frames, hash 9f2c51e0a7b3d864
// With SKELL_TIMEDEMO_FRAMES=1 in the environment, one line per frame comes first, each as the
// frame is kept (so that a replay that leaves its recording still shows every frame before):
//   frame 1 at 0 ms: 5e1f0c2a9b3d7e61
// Ends the process: 0, 4 when the program left its recording, 2 when the clip cannot be written.
[[noreturn]] void run_timedemo(main_program_fn main, const std::string& clip_path);

// --replay in the window: takes the replay's pictures into the clip `clip_path` (none when empty)
// and completes it where the recording runs out, or when the process ends with exit code 0 (any
// other end removes it). Start-up, before the program thread starts; ends the process after one
// line when the clip cannot be created.
void start_window_replay(const std::string& clip_path);

}  // namespace rt
