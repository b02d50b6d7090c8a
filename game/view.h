// The three-dimensional view: perspective wireframe blocks, the player figure, the ten slices
// ahead of the player and the picture of one frame.
//
// A world point (x, y) at depth z > 0 is drawn at (x / z + 320, y / z + 240): the point at
// infinite depth is the screen centre. Everything is drawn with lines; later lines cross earlier
// ones.
#pragma once

#include "runtime/runtime.h"

namespace game {

// Colours of the default 16-colour palette used by the view.
inline constexpr float sky_color = 9;
inline constexpr float ground_color = 8;
inline constexpr float player_color = 1;
inline constexpr float pickup_color = 10;

// The colour of a block in `tier` (1 red, 2 black, 3 yellow, 4 white).
float block_color(float tier);

// The twelve edges of the cell at `lane` and `tier` whose near face is `depth` slices ahead
// (a depth of 0.1 or less is drawn as 0.1).
void draw_block(float& lane, float& tier, float depth, const float& color);

// The six edges of the player figure (points 1 to 4 of player_x, player_y, player_z).
void draw_player(const float& color);

// The blocks and pickups of the ten slices ahead of `position`, near to far.
void draw_track(float& position);

// The picture of one frame of play: sky, ground, the score and the seconds played since
// `game_start`, the player figure and the track. Its statements belong to the play loop, whose
// scope `p` runs them.
void draw_frame_picture(rt::procedure_scope& p, float& game_start);

}  // namespace game
