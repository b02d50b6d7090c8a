/*
 * Moves the player in answer to keys, carries jumps and falls, and tests the player against the
 * track grid. A space key marks a jump through going_up and on_ground; update_jump then moves the
 * figure by one step per call and asks check_support whether a fall must stop. check_support and
 * check_collision read the same slice and lane but different height bands, so a figure can rest on
 * a block without touching it. All of them work on the shared player points, track_pos and
 * on_ground.
 */
#include "game/player.h"

#include "game/arrow_keys.h"
#include "game/game_state.h"
#include "game/track.h"
#include "runtime/runtime.h"

namespace game {

namespace {

// Whether the player's apex lies inside `lane` (strictly).
bool in_lane(float lane) { return player_x(3) > lane_x(lane) - 64 && player_x(3) < lane_x(lane) + 64; }

}  // namespace

void handle_play_key(string_var& key, float& base_y, string_var& going_up) {
  rt::procedure_scope p;
  if (p.skipped()) return;
  float i = 0;
  if (p.when(445, [&] { return rt::string_len(key) > 1; })) {
    p.run(445, [&] { key = rt::substring(key, 2, 1, true); });
  }
  // The limit is tested before the step, so a corner at -300 still moves, to -340. All four points
  // shift together, which keeps the figure's shape.
  if (p.when(446, [&] { return key == left_arrow && player_x(1) > -320; })) {
    p.counted(447, i, 1.0f, 4.0f, 1.0f, [&] { p.run(447, [&] { player_x(i) = ext(player_x(i)) - 40; }); });
  }
  if (p.when(449, [&] { return key == right_arrow && player_x(2) < 320; })) {
    p.counted(450, i, 1.0f, 4.0f, 1.0f, [&] { p.run(450, [&] { player_x(i) = ext(player_x(i)) + 40; }); });
  }
  if (p.when(452, [&] { return key == up_arrow; })) {
    // Tested before the step as well: 0.88 still rises to 0.93, while 0.92 stays.
    if (p.when(453, [&] { return run_speed <= 0.9f; })) p.run(453, [&] { run_speed = ext(run_speed) + 0.05f; });
  }
  if (p.when(455, [&] { return key == down_arrow; })) {
    if (p.when(456, [&] { return run_speed >= -0.9f; })) p.run(456, [&] { run_speed = ext(run_speed) - 0.05f; });
  }
  // Clearing on_ground keeps a second space in mid-air from restarting the jump.
  if (p.when(458, [&] { return key == " " && on_ground != "n"; })) {
    p.run(459, [&] { going_up = "y"; });
    p.run(460, [&] { on_ground = "n"; });
    p.run(461, [&] { base_y = player_y(1); });
  }
}

void update_jump(string_var& going_up, string_var& crashed) {
  rt::procedure_scope p;
  if (p.skipped()) return;
  float i = 0;
  // check_support writes nothing but "y", so a fresh variable per call keeps old support from
  // carrying over.
  string_var support;
  if (p.when(208, [&] { return going_up == "y"; })) {
    p.counted(209, i, 1.0f, 4.0f, 1.0f, [&] { p.run(209, [&] { player_y(i) = ext(player_y(i)) - 10; }); });
    // From a base of 150 the limit is 30: the thirteenth step reaches 20 and ends the rise, and
    // the fall test below already applies in the same call.
    if (p.when(210, [&] { return player_y(1) < ext(jump_base_y) - 120; })) p.run(210, [&] { going_up = "n"; });
  }
  if (p.when(212, [&] { return going_up == "n"; })) {
    p.run(213, [&] { check_support(support); });
    if (p.when(214, [&] { return player_y(1) < 220 && support != "y"; })) {
      p.run(215, [&] { on_ground = "n"; });
      p.counted(216, i, 1.0f, 4.0f, 1.0f, [&] { p.run(216, [&] { player_y(i) = ext(player_y(i)) + 10; }); });
    }
  }
  if (p.when(219, [&] { return player_y(1) >= 220; })) {
    p.run(220, [&] { on_ground = "y"; });
    p.run(221, [&] { crashed = "y"; });
  }
}

void check_support(string_var& result) {
  rt::procedure_scope p;
  if (p.skipped()) return;
  float q = 0, lane = 0, tier = 0, ty = 0;
  p.run(95, [&] { q = whole(track_pos) + 1; });
  p.counted(96, lane, 1.0f, 5.0f, 1.0f, [&] {
    if (p.when(97, [&] { return in_lane(lane); })) {
      p.counted(98, tier, 1.0f, 4.0f, 1.0f, [&] {
        p.run(99, [&] { ty = tier_y(tier); });
        if (p.when(100, [&] {
              // Tests where the next fall step would put point 1. Tier 1 is centred on 164, so its
              // block supports a y strictly between 124 and 184.
              const bool supported = ext(ty) - 30 < ext(player_y(1)) + 10 && ext(player_y(1)) + 10 < ext(ty) + 30;
              const bool block_here = track_grid(q, tier, lane) == block_cell;  // read in either case
              return supported && block_here;
            })) {
          p.run(101, [&] { result = "y"; });
          p.run(101, [&] { on_ground = "y"; });
        }
      });
    }
  });
}

void check_collision(string_var& crashed) {
  rt::procedure_scope p;
  if (p.skipped()) return;
  float q = 0, lane = 0, tier = 0, ty = 0;
  p.run(113, [&] { q = whole(track_pos) + 1; });
  p.counted(114, lane, 1.0f, 5.0f, 1.0f, [&] {
    if (p.when(115, [&] { return in_lane(lane); })) {
      p.counted(116, tier, 1.0f, 4.0f, 1.0f, [&] {
        p.run(117, [&] { ty = tier_y(tier); });
        // For tier 1 this is a y strictly between 134 and 224. Above 124 and up to 134 the block
        // supports without a crash; that band is 10 high, so a fall in steps of 10 cannot jump
        // over it.
        if (p.when(118, [&] { return ext(ty) - 30 < player_y(1) && player_y(1) < ext(ty) + 60; })) {
          if (p.when(119, [&] { return track_grid(q, tier, lane) == block_cell; })) p.run(119, [&] { crashed = "y"; });
          if (p.when(120, [&] { return track_grid(q, tier, lane) == pickup_cell; })) {
            // Emptied at once, so that later frames in the same slice don't score it again.
            p.run(120, [&] { track_grid(q, tier, lane) = empty_cell; });
            p.run(120, [&] { score = ext(score) + 1; });
          }
        }
      });
    }
  });
}

}  // namespace game
