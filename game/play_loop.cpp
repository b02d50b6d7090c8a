#include "game/play_loop.h"

#include "game/big_text.h"
#include "game/game_state.h"
#include "game/player.h"
#include "game/track.h"
#include "game/view.h"
#include "runtime/runtime.h"

namespace game {

namespace {

// The colour of the lines printed after the big text, which leaves colour 2 hidden on black.
constexpr std::int32_t result_text_color = 15;

void clear() { rt::clear_screen(0, 0, 0); }

// Puts the four points of the player figure in their starting places.
void set_up_player_points(rt::procedure_scope& p) {
  p.run(233, [&] { player_x(1) = -40; });
  p.run(233, [&] { player_y(1) = 30; });
  p.run(233, [&] { player_z(1) = 1; });
  p.run(234, [&] { player_x(2) = 40; });
  p.run(234, [&] { player_y(2) = 30; });
  p.run(234, [&] { player_z(2) = 1; });
  p.run(235, [&] { player_x(3) = 0; });
  p.run(235, [&] { player_y(3) = 0; });
  p.run(235, [&] { player_z(3) = 1; });
  p.run(236, [&] { player_x(4) = 0; });
  p.run(236, [&] { player_y(4) = 30; });
  p.run(236, [&] { player_z(4) = 1.25f; });
}

// Starts the game clock and the run: not going up, at the start of the track, at the first speed.
void start_the_run(rt::procedure_scope& p, float& game_start, string_var& going_up) {
  p.run(237, [&] { game_start = rt::timer_seconds(); });
  p.run(238, [&] { going_up = "n"; });
  p.run(239, [&] { track_pos = 1; });
  p.run(240, [&] { run_speed = 0.1f; });
}

// Builds the current stage and brings the track position back onto it.
void start_stage(rt::procedure_scope& p) {
  p.run(242, [&] { clear_track(); });
  p.run(243, [&] { build_stage(stage_number); });
  if (p.when(244, [&] { return track_pos >= 94; })) p.run(244, [&] { track_pos = 1; });
  if (p.when(245, [&] { return track_pos <= 0; })) p.run(245, [&] { track_pos = 93; });
}

// One frame of play: the key, the jump, the run forward, the picture, the collision test and the
// wait for the rest of the frame's time.
void play_frame(rt::procedure_scope& p, float& game_start, float& frame_start, string_var& play_key,
                string_var& going_up, string_var& crashed) {
  p.run(247, [&] { frame_start = rt::timer_seconds(); });
  p.run(248, [&] { play_key = rt::read_key(); });
  if (p.when(249, [&] { return play_key != ""; })) {
    p.run(249, [&] { handle_play_key(play_key, jump_base_y, going_up); });
  }
  p.run(250, [&] { update_jump(going_up, crashed); });
  p.run(251, [&] { track_pos = ext(track_pos) + run_speed; });
  draw_frame_picture(p, game_start);
  p.run(259, [&] { check_collision(crashed); });
  // The rest of the frame's time: more than a tenth of a second since it began.
  loop_until(p, 260, [&] { return float(seconds_between(frame_start, rt::timer_seconds())) > 0.1f; });
}

// Moves on to the next stage when the run went off the far end of the track, back to the one
// before when it went off the near end.
void change_stage(rt::procedure_scope& p) {
  if (p.when(262, [&] { return track_pos >= 94; })) p.run(262, [&] { stage_number = ext(stage_number) + 1; });
  if (p.when(263, [&] { return track_pos <= 0; })) p.run(263, [&] { stage_number = ext(stage_number) - 1; });
}

// The win screen: the big words, two key presses, then the score and the time until a key.
void show_win_screen(rt::procedure_scope& p, float& elapsed_time) {
  p.run(268, [&] { clear(); });
  p.run(269, [&] { draw_big_text(text("         You Win!!!!"), 1); });
  p.run(270, [&] { draw_big_text(text("  Press any key to continue"), 3); });
  loop_until(p, 271, [&] { return not_equal(rt::read_key(), text("")); });
  loop_until(p, 272, [&] { return not_equal(rt::read_key(), text("")); });
  p.run(273, [&] { clear(); });
  p.run(274, [&] { rt::set_color(result_text_color, 0, 0, rt::color_fg_given); });
  p.run(275, [&] {
    rt::print_item("Your score Was - ");
    rt::print_line(score);
  });
  p.run(276, [&] {
    rt::print_item("Your Time Was - ");
    rt::print_line(elapsed_time);
  });
  loop_until(p, 277, [&] { return not_equal(rt::read_key(), text("")); });
}

// The crash screen: the game-over picture between two clears.
void show_crash_screen(rt::procedure_scope& p) {
  p.run(280, [&] { clear(); });
  p.run(281, [&] { game_over_screen(); });
  p.run(282, [&] { clear(); });
}

}  // namespace

void play_game() {
  rt::procedure_scope p;
  if (p.skipped()) return;
  float game_start = 0, frame_start = 0, elapsed_time = 0;
  string_var play_key, going_up, crashed;

  p.run(231, [&] { clear(); });
  p.run(232, [&] { score = 0; });
  set_up_player_points(p);
  start_the_run(p, game_start, going_up);

  do {  // the stage loop: one pass for each stage built
    start_stage(p);
    do {  // the frame loop
      play_frame(p, game_start, frame_start, play_key, going_up, crashed);
    } while (!p.when(261, [&] { return play_key == chr(27) || track_pos >= 90 || track_pos <= 0 || crashed == "y"; }));
    change_stage(p);
  } while (!p.when(264, [&] { return play_key == chr(27) || crashed == "y" || stage_number > 3; }));

  p.run(265, [&] { elapsed_time = seconds_between(game_start, rt::timer_seconds()); });
  p.run(266, [&] { clear(); });
  if (p.when(267, [&] { return stage_number > 3; })) show_win_screen(p, elapsed_time);
  if (p.when(279, [&] { return crashed == "y"; })) show_crash_screen(p);

  p.run(284, [&] { rt::set_color(result_text_color, 0, 0, rt::color_fg_given); });
  p.run(285, [&] { rt::print_line(elapsed_time); });
}

}  // namespace game
