// The pictures of a replay, taken at fixed points of the recorded time: every 32 ms of the
// recorded clock, as the frame thread takes them, each the visible page as the display host shows
// it at that moment. A picture is kept only when it differs from the one before; the kept ones
// are counted, hashed together (the same on every machine: the whole-program check of a timedemo)
// and, when a clip is asked for, written to it with the time each stayed.
//
// The journal reports the recorded time of every read it answers (set_journal_time_observer);
// the page at the first read past a moment shows that moment. Program thread, apart from
// start and finish.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace rt {

class gif_clip;

struct replay_frame {
  std::uint64_t time_ms;  // recorded time from which it was shown
  std::uint64_t hash;     // of its size and pixels
};

struct replay_pictures_summary {
  std::uint64_t frames = 0;              // pictures kept
  std::uint64_t hash = 0;                // over every kept picture and its time
  std::uint64_t last_time_ms = 0;        // the latest recorded time reached
  std::vector<replay_frame> frame_list;  // when asked for
};

// Starts taking pictures from recorded time 0 and has the journal report its times. `clip` (may
// be null) is an open clip to write them to; `list_frames` keeps each frame's time and hash;
// `frame_log` (may be null) gets a line for each frame as it is kept:
//   frame 1 at 0 ms: 5e1f0c2a9b3d7e61
void start_replay_pictures(gif_clip* clip, bool list_frames, std::FILE* frame_log = nullptr);

// Takes the pictures due up to `recorded_ms`. The journal's time observer.
void take_replay_pictures_until(std::uint64_t recorded_ms);

// Stops: the pictures up to `end_ms` are taken with the page as it is now. Returns the clip
// they went to (null for none), for its owner to complete.
gif_clip* end_replay_pictures(std::uint64_t end_ms);

// Removes the clip's partial file: the replay did not come to its end.
void abandon_replay_pictures();

const replay_pictures_summary& replay_pictures_so_far();

}  // namespace rt
