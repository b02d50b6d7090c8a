// The game's global variables: the track grid, the player figure, the run and the menu.
//
// Every variable exists from program start with the value 0 or the empty string; the arrays are
// made by the main program's declarations (declare_game_state) before their first use. All of
// them belong to the program thread.
#pragma once

#include "game/listing.h"

namespace game {

// Cell values of the track grid.
inline constexpr float empty_cell = 0;
inline constexpr float block_cell = 1;
inline constexpr float pickup_cell = 2;

// Upper bounds of the arrays (every lower bound is 0).
inline constexpr std::int32_t last_slice = 106;
inline constexpr std::int32_t last_tier = 5;
inline constexpr std::int32_t last_lane = 5;
inline constexpr std::int32_t last_point = 4;

// track_grid(slice 0..106, tier 0..5, lane 0..5): the course.
extern single_array track_grid;
// World x, y (down is positive) and depth of the player figure's points 1 to 4 (0 unused).
extern single_array player_x;
extern single_array player_y;
extern single_array player_z;

extern float track_pos;       // the player's position along the track, in slices
extern float stage_number;    // the stage being played; above 3 the game is won
extern float run_speed;       // slices added to track_pos each frame; negative runs backwards
extern float jump_base_y;     // player_y(1) when the current jump began
extern string_var on_ground;  // "y", "n" or empty: only "n" forbids a jump
extern float score;           // pickups collected in the current game
extern float menu_choice;     // selected menu item, 1 to 4
extern string_var menu_key;   // the last key read by the menu, one character for extended keys

// The main program's array declarations in one call, for tests that run procedures directly.
void declare_game_state();

// Puts every variable back to 0 or the empty string and forgets the arrays and strings, for a
// new run of the program in the same process after the run-time was set up afresh (tests).
void forget_game_state();

}  // namespace game
