/*
 * Defines the variables the menu and the game share, with one function to make the arrays and one
 * to reset everything.
 */
#include "game/game_state.h"

namespace game {

single_array track_grid;
single_array player_x;
single_array player_y;
single_array player_z;

float track_pos = 0;
float stage_number = 0;
float run_speed = 0;
float jump_base_y = 0;
string_var on_ground;
float score = 0;
float menu_choice = 0;
string_var menu_key;

void declare_game_state() {
  track_grid.dim({last_slice, last_tier, last_lane});
  player_x.dim({last_point});
  player_y.dim({last_point});
  player_z.dim({last_point});
}

void forget_game_state() {
  // The bounds stay but the data pointer goes, so until dim runs again reads give 0 and stores are
  // dropped.
  track_grid.forget();
  player_x.forget();
  player_y.forget();
  player_z.forget();
  track_pos = stage_number = run_speed = jump_base_y = score = menu_choice = 0;
  on_ground.forget();
  menu_key.forget();
}

}  // namespace game
