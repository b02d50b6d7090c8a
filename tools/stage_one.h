// Stage 1 of the game, set up in the run-time without a window for the tools and benchmarks that
// draw the game's own frame picture into the mode-12 page in memory.
#pragma once

namespace stage_one {

// The run-time's tables, strings, static storage, palettes and fonts fresh, the random seed as at
// start-up, the mode-12 page, the game's state declared, the player figure at its start position
// and the track of stage 1 built, as the game starts it.
void set_up();

}  // namespace stage_one
