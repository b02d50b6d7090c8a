// Player control, jumping and collisions, decided once per frame against the slice just ahead of
// the player (the whole part of track_pos, plus 1).
//
// Point 3 of the player figure (the apex) decides the lane, point 1 (a base corner) the height.
// Flags are strings holding "y" or "n".
#pragma once

#include "game/listing.h"

namespace game {

// One key read during play: the arrows move sideways (40 at a time) and change the speed, the
// space bar starts a jump when on_ground allows it. An extended key is shortened to its second
// character in place.
void handle_play_key(string_var& key, float& base_y, string_var& going_up);

// The vertical movement of one frame: rising by 10 while going_up is "y" (up to 120 above the
// jump's base), else falling by 10 unless supported; falling to y 220 sets crashed to "y".
void update_jump(string_var& going_up, string_var& crashed);

// Sets result (and on_ground) to "y" when a block holds the player up; otherwise leaves it.
void check_support(string_var& result);

// A block touched sets crashed to "y"; a pickup touched is collected into the score.
void check_collision(string_var& crashed);

}  // namespace game
