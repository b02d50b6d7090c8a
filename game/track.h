// The track grid's stages: clearing the grid and building the blocks and pickups of a stage.
//
// A cell (slice, tier, lane) is one slice deep along the track; lane l is centred on world
// x = 128 * l - 384 and is 128 wide, tier t on world y = 240 - 76 * t (y grows downwards) and
// 60 high. Only lanes 1 to 5 and tiers 1 to 4 are drawn and felt.
#pragma once

#include "game/listing.h"

namespace game {

// The world x of the centre of `lane` and the world y of the centre of `tier`, worked out in the
// game's extended precision.
inline ext lane_x(float lane) { return ext(lane) * 128 - 384; }
inline ext tier_y(float tier) { return ext(tier) * 24 + 240 - ext(tier) * 100; }

// Empties lanes 1 to 5, tiers 1 to 5, slices 1 to 106; cells with an index 0 keep their value.
void clear_track();

// Writes the pickups of every stage and the blocks of `stage` (1, 2 or 3; any other stage gets
// pickups only) over the grid, without clearing it first.
void build_stage(float& stage);

// The lane of the floor and ceiling blocks of stage 3's last stretch at slice `x` (50 to 90).
int last_stretch_lane(float x);

}  // namespace game
