/*
 * Resets the run-time's state, selects screen mode 12 and builds the track of stage 1, so that a
 * tool can draw a frame straight after this one call.
 */
#include "tools/stage_one.h"

#include "game/game_state.h"
#include "game/track.h"
#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/core/numeric.h"
#include "runtime/core/static_storage.h"
#include "runtime/core/strings.h"
#include "runtime/graphics/font.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/palette.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/graphics/screen_mode.h"

namespace stage_one {

void set_up() {
  rt::pending_error.store(0);
  rt::frame_loop_started.store(0);
  rt::init_image_table();
  rt::init_strings();
  rt::init_static_storage();
  rt::init_palettes();
  rt::init_fonts();
  rt::set_random_seed(rt::initial_random_seed);
  rt::set_screen_mode(0, 0, 0, 0, 0, rt::screen_mode_given);
  rt::set_screen_mode(12, 0, 0, 0, 0, rt::screen_mode_given);
  game::forget_game_state();
  game::declare_game_state();
  // Element 0 only fills its place, as the loop counts from 1: point 1 is (-40, 130) and point 3
  // is (0, 100).
  const float x[] = {0, -40, 40, 0, 0};
  const float y[] = {0, 130, 130, 100, 130};
  for (int i = 1; i <= 4; ++i) {
    game::player_x(i) = x[i];
    game::player_y(i) = y[i];
    // Points 1 to 3 share the plane z = 1; point 4 is (0, 130, 1.25).
    game::player_z(i) = i == 4 ? 1.25f : 1.0f;
  }
  float stage = 1;
  game::clear_track();
  game::build_stage(stage);
}

}  // namespace stage_one
