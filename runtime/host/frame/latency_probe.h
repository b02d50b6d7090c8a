// The key-to-screen probe, off unless the environment variable SKELL_KEY_LATENCY is set to 1 at
// start-up. Each key press is timed from its arrival on the window thread to the buffer swap of
// the first frame whose composition began after the program took the key (so the first picture
// that can show the program's answer); the time goes to standard error as one line,
// "key-to-screen-ms 12.34". A newer key press restarts the measurement.
#pragma once

#include <cstdint>

namespace rt {

// Start-up (window thread): reads the environment variable.
void start_latency_probe();

// Window thread: a key went down.
void note_key_arrival();
// Program thread: read_key took a key from the buffer.
void note_key_taken();
// Frame thread: the probe's state as a composition begins, then the frame it built.
int latency_probe_stage();
void note_frame_built(std::uint64_t frame_number, int stage_at_start);
// Window thread: frame `frame_number` is now on the screen (its buffers were swapped).
void note_frame_shown(std::uint64_t frame_number);

}  // namespace rt
