// A model of one frame of play, step for step as the play loop computes it, for planning keys
// ahead of the running game: the key, the jump and fall, the run forward, the collision test and
// the stage change. The blocks of each stage are laid out as the stage builder lays them; the
// pickups are left out, since they neither hold the player up nor stop him.
#pragma once

#include <array>
#include <cstdint>

namespace recordings {

// The keys of play, one per frame at most.
enum class play_key : std::uint8_t { none, left, right, faster, slower, jump };
inline constexpr int play_key_count = 6;

// What the model follows of a game in play. Every point of the player figure moves by the same
// amounts, so the first point's x and y stand for the figure (the apex is 40 to the right).
struct play_state {
  float track_pos = 1;
  float run_speed = 0.1f;
  std::int32_t player_x1 = -40;
  std::int32_t player_y1 = 30;
  std::int32_t jump_base_y = 0;
  bool going_up = false;
  bool jump_forbidden = false;  // on_ground is "n"
  std::int32_t stage = 1;
};

enum class frame_end : std::uint8_t { playing, crashed, won, left_the_track };

// The blocks of the three stages: blocked(stage, slice, tier, lane).
class stage_blocks {
 public:
  stage_blocks();
  bool blocked(int stage, int slice, int tier, int lane) const;

 private:
  static constexpr int slices = 107, tiers = 6, lanes = 6;
  void set(int stage, int slice, int tier, int lane);
  std::array<bool, 4 * slices * tiers * lanes> cells_{};
};

// One frame: `state` becomes the state after the frame that read `key`.
frame_end play_frame(const stage_blocks& blocks, play_state& state, play_key key);

// The stage loop after a frame that went off an end of the track: near the far end (90) the
// stage is built again, past 94 the next one starts at slice 1, past the near end the one before
// at slice 93. A game past stage 3 is won; before stage 1 it is off the track.
frame_end change_stage(play_state& state);

}  // namespace recordings
