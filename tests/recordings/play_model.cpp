#include "recordings/play_model.h"

#include <cmath>

#include "game/track.h"

namespace recordings {

namespace {

using ext = long double;

// Lays stage 1: a patchy floor, rows of raised blocks, a raised stretch in every other lane and a
// full floor at the end.
void lay_stage_one(stage_blocks& b, void (stage_blocks::*set)(int, int, int, int)) {
  auto put = [&](int slice, int tier, int lane) { (b.*set)(1, slice, tier, lane); };
  for (int lane = 1; lane <= 5; lane += 3)
    for (int slice = 1; slice <= 95; slice += 3) put(slice, 1, lane);
  for (int lane = 1; lane <= 5; lane += 2)
    for (int slice = 1; slice <= 95; slice += 2) put(slice, 1, lane);
  for (int slice = 1; slice <= 95; slice += 13) put(slice, 1, 2);
  for (int lane = 1; lane <= 5; ++lane)
    for (int slice = 1; slice <= 95; slice += 10) put(slice, 2, lane);
  for (int lane = 1; lane <= 5; lane += 2) {
    for (int slice = 20; slice <= 40; ++slice) {
      put(slice, 2, lane);
      put(slice, 1, lane);
    }
    for (int slice = 30; slice <= 40; ++slice) put(slice, 3, lane);
  }
  for (int lane = 1; lane <= 5; ++lane)
    for (int slice = 96; slice <= 98; ++slice) put(slice, 1, lane);
  for (int slice = 90; slice <= 100; ++slice)
    for (int lane = 1; lane <= 5; ++lane) put(slice, 1, lane);
}

// Lays stage 2: a full floor, a ceiling over slices 10 to 50 with staggered blocks under it, then
// low and high blocks by turns.
void lay_stage_two(stage_blocks& b, void (stage_blocks::*set)(int, int, int, int)) {
  auto put = [&](int slice, int tier, int lane) { (b.*set)(2, slice, tier, lane); };
  put(9, 2, 5);
  for (int lane = 1; lane <= 5; ++lane)
    for (int slice = 1; slice <= 100; ++slice) put(slice, 1, lane);
  for (int lane = 1; lane <= 5; ++lane)
    for (int slice = 10; slice <= 50; ++slice) put(slice, 3, lane);
  for (int lane = 1; lane <= 5; lane += 2)
    for (int slice = 10; slice <= 50; slice += 4) put(slice, 2, lane);
  for (int lane = 2; lane <= 5; lane += 2)
    for (int slice = 12; slice <= 50; slice += 4) put(slice, 2, lane);
  for (int slice = 55; slice <= 90; slice += 4) {
    put(slice, 2, 1);
    put(slice, 3, 2);
    put(slice, 2, 3);
    put(slice, 3, 4);
    put(slice, 2, 5);
  }
  for (int slice = 57; slice <= 90; slice += 4) {
    put(slice, 3, 1);
    put(slice, 2, 2);
    put(slice, 3, 3);
    put(slice, 2, 4);
    put(slice, 3, 5);
  }
}

// Lays stage 3: a floor at both ends, diagonal runs of floor with blocks above them, and the
// one-lane last stretch under its ceiling blocks.
void lay_stage_three(stage_blocks& b, void (stage_blocks::*set)(int, int, int, int)) {
  auto put = [&](int slice, int tier, int lane) { (b.*set)(3, slice, tier, lane); };
  for (int slice = 1; slice <= 10; ++slice)
    for (int lane = 1; lane <= 5; ++lane) put(slice, 1, lane);
  for (int k = 10; k <= 50; k += 5)
    for (int l = 1; l <= 5; ++l) {
      put(k + l, 1, l);
      put(k + l, 2, 5 - l);
    }
  for (int slice = 90; slice <= 100; ++slice)
    for (int lane = 1; lane <= 5; ++lane) put(slice, 1, lane);
  for (int x = 50; x <= 90; ++x) {
    const int lane = game::last_stretch_lane(float(x));
    put(x, 1, lane);
    put(x, 3, lane);
  }
}

// The lane (1 to 5) whose inside holds the apex at `apex_x`, or 0.
int lane_of(std::int32_t apex_x) {
  for (int lane = 1; lane <= 5; ++lane) {
    if (apex_x > lane * 128 - 384 - 64 && apex_x < lane * 128 - 384 + 64) return lane;
  }
  return 0;
}

// The world y of the centre of a tier.
int tier_y(int tier) { return tier * 24 + 240 - tier * 100; }

// The slice the support and collision tests look at.
int slice_ahead(float track_pos) { return static_cast<int>(std::floor(ext(track_pos))) + 1; }

void apply_key(play_state& s, play_key key) {
  switch (key) {
    case play_key::left:
      if (s.player_x1 > -320) s.player_x1 -= 40;
      break;
    case play_key::right:
      if (s.player_x1 + 80 < 320) s.player_x1 += 40;
      break;
    case play_key::faster:
      if (s.run_speed <= 0.9f) s.run_speed = static_cast<float>(ext(s.run_speed) + 0.05f);
      break;
    case play_key::slower:
      if (s.run_speed >= -0.9f) s.run_speed = static_cast<float>(ext(s.run_speed) - 0.05f);
      break;
    case play_key::jump:
      if (!s.jump_forbidden) {
        s.going_up = true;
        s.jump_forbidden = true;
        s.jump_base_y = s.player_y1;
      }
      break;
    case play_key::none: break;
  }
}

// Whether a block under the player holds him up (which also allows the next jump).
bool supported(const stage_blocks& blocks, play_state& s) {
  const int q = slice_ahead(s.track_pos);
  const int lane = lane_of(s.player_x1 + 40);
  bool result = false;
  for (int tier = 1; tier <= 4 && lane != 0; ++tier) {
    const int ty = tier_y(tier);
    if (ty - 30 < s.player_y1 + 10 && s.player_y1 + 10 < ty + 30 && blocks.blocked(s.stage, q, tier, lane)) {
      result = true;
      s.jump_forbidden = false;
    }
  }
  return result;
}

// The rise, the fall and the drop below the track; true when the player fell out.
bool update_jump(const stage_blocks& blocks, play_state& s) {
  if (s.going_up) {
    s.player_y1 -= 10;
    if (s.player_y1 < s.jump_base_y - 120) s.going_up = false;
  }
  if (!s.going_up) {
    const bool held = supported(blocks, s);
    if (s.player_y1 < 220 && !held) {
      s.jump_forbidden = true;
      s.player_y1 += 10;
    }
  }
  if (s.player_y1 >= 220) {
    s.jump_forbidden = false;
    return true;
  }
  return false;
}

bool collides(const stage_blocks& blocks, const play_state& s) {
  const int q = slice_ahead(s.track_pos);
  const int lane = lane_of(s.player_x1 + 40);
  bool crashed = false;
  for (int tier = 1; tier <= 4 && lane != 0; ++tier) {
    const int ty = tier_y(tier);
    if (ty - 30 < s.player_y1 && s.player_y1 < ty + 60 && blocks.blocked(s.stage, q, tier, lane)) crashed = true;
  }
  return crashed;
}

}  // namespace

stage_blocks::stage_blocks() {
  lay_stage_one(*this, &stage_blocks::set);
  lay_stage_two(*this, &stage_blocks::set);
  lay_stage_three(*this, &stage_blocks::set);
}

void stage_blocks::set(int stage, int slice, int tier, int lane) {
  if (slice < 0 || slice >= slices || tier < 0 || tier >= tiers || lane < 0 || lane >= lanes) return;
  cells_[((stage * slices + slice) * tiers + tier) * lanes + lane] = true;
}

bool stage_blocks::blocked(int stage, int slice, int tier, int lane) const {
  if (stage < 1 || stage > 3 || slice < 0 || slice >= slices || tier < 0 || tier >= tiers || lane < 0 ||
      lane >= lanes) {
    return false;
  }
  return cells_[((stage * slices + slice) * tiers + tier) * lanes + lane];
}

frame_end play_frame(const stage_blocks& blocks, play_state& s, play_key key) {
  apply_key(s, key);
  bool crashed = update_jump(blocks, s);
  s.track_pos = static_cast<float>(ext(s.track_pos) + s.run_speed);
  if (collides(blocks, s)) crashed = true;
  if (crashed) return frame_end::crashed;
  return change_stage(s);
}

frame_end change_stage(play_state& s) {
  if (s.track_pos < 90 && s.track_pos > 0) return frame_end::playing;
  if (s.track_pos >= 94) s.stage += 1;
  if (s.track_pos <= 0) s.stage -= 1;
  if (s.stage > 3) return frame_end::won;
  if (s.stage < 1) return frame_end::left_the_track;
  if (s.track_pos >= 94) s.track_pos = 1;
  if (s.track_pos <= 0) s.track_pos = 93;
  return frame_end::playing;
}

}  // namespace recordings
