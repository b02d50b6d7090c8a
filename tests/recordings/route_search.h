// A search for keys that win the game from a given state, on the play model: a beam over the
// frames, each frame keeping the states that got furthest for each way of standing (place across
// the track, height, rise, speed), so that slower or lower runs stay in reach when fast ones end
// in a crash.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "recordings/play_model.h"

namespace recordings {

struct route_limits {
  std::size_t max_frames = 4000;
  std::size_t beam_width = 20000;
  float min_speed = 0.05f;  // the search never runs slower than this
};

// The keys, one per frame, that take `start` to a won game on the model; nothing when the beam
// found none within the limits.
std::optional<std::vector<play_key>> find_winning_keys(const stage_blocks& blocks, const play_state& start,
                                                       const route_limits& limits = {});

}  // namespace recordings
