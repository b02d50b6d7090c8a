/*
 * Draws one frame of play as filled boxes, text and projected lines. draw_frame_picture paints the
 * background first, then the text, the player and the track; draw_track picks the filled cells
 * near the player and hands each to draw_block, which projects its corners. Nothing is hidden by
 * depth, so the order of the calls decides what ends up on top.
 */
#include "game/view.h"

#include "game/game_state.h"
#include "game/play_loop.h"
#include "game/track.h"
#include "runtime/runtime.h"

namespace game {

namespace {

// A line from (x1, y1) to (x2, y2).
void line(float x1, float y1, float x2, float y2, const float& color) {
  rt::draw_line(x1, y1, x2, y2, static_cast<std::uint32_t>(whole_number(color)), rt::line_shape, 0,
                rt::line_first_given | rt::line_color_given);
}

// A line on from the end of the previous one to (x2, y2).
void line_to(float x2, float y2, const float& color) {
  // The zeros are not used as a start: without line_first_given the line goes on from the last end
  // point, so no other line may be drawn in between.
  rt::draw_line(0, 0, x2, y2, static_cast<std::uint32_t>(whole_number(color)), rt::line_shape, 0, rt::line_color_given);
}

// A filled box from (x1, y1) to (x2, y2).
void filled_box(float x1, float y1, float x2, float y2, const float& color) {
  rt::draw_line(x1, y1, x2, y2, static_cast<std::uint32_t>(whole_number(color)), rt::filled_box_shape, 0,
                rt::line_first_given | rt::line_color_given);
}

}  // namespace

float block_color(float tier) {
  if (tier == 1) return 4;
  if (tier == 2) return 0;
  if (tier == 3) return 14;
  // Tier 4 ends here, and so does any value not matched above.
  return 15;
}

void draw_player(const float& color) {
  rt::procedure_scope p;
  if (p.skipped()) return;
  // Each point is divided by its own depth: x 40 at depth 2 lands on column 340.
  auto px = [](int i) -> float { return ext(player_x(i)) / player_z(i) + 320; };
  auto py = [](int i) -> float { return ext(player_y(i)) / player_z(i) + 240; };
  p.run(177, [&] { line(px(1), py(1), px(2), py(2), color); });
  p.run(178, [&] { line_to(px(3), py(3), color); });
  p.run(178, [&] { line_to(px(4), py(4), color); });
  p.run(179, [&] { line_to(px(1), py(1), color); });
  // The closed outline 1-2-3-4-1 leaves out the two diagonals; each needs its own start point.
  p.run(180, [&] { line(px(1), py(1), px(3), py(3), color); });
  p.run(180, [&] { line(px(4), py(4), px(2), py(2), color); });
}

void draw_block(float& lane, float& tier, float depth, const float& color) {
  rt::procedure_scope p;
  if (p.skipped()) return;
  float x = 0, y = 0;
  p.run(186, [&] { x = lane_x(lane); });
  p.run(187, [&] { y = tier_y(tier); });
  // Keeps the divisions below from blowing up as a slice reaches the player: at position 12.95,
  // slice 13 is only 0.05 away and is drawn at 0.1. The far face follows, at 1.1. depth is a copy,
  // so the caller's value stays.
  if (p.when(188, [&] { return depth <= 0.1f; })) p.run(188, [&] { depth = 0.1f; });

  // The near face at `depth`, the far face one slice further.
  auto fx = [&](ext dx) -> float { return (ext(x) + dx) / depth + 320; };
  auto fy = [&](ext dy) -> float { return (ext(y) + dy) / depth + 240; };
  // In lane 3, centred on x 0, a block at depth 1 has its right edge at 384 on the near face and
  // 352 on the far one.
  auto bx = [&](ext dx) -> float { return (ext(x) + dx) / (ext(depth) + 1) + 320; };
  auto by = [&](ext dy) -> float { return (ext(y) + dy) / (ext(depth) + 1) + 240; };

  p.run(189, [&] { line(fx(-64), fy(-30), fx(64), fy(-30), color); });
  p.run(190, [&] { line_to(fx(64), fy(30), color); });
  p.run(191, [&] { line_to(fx(-64), fy(30), color); });
  p.run(192, [&] { line_to(fx(-64), fy(-30), color); });
  p.run(193, [&] { line(bx(-64), by(-30), bx(64), by(-30), color); });
  p.run(194, [&] { line_to(bx(64), by(30), color); });
  p.run(195, [&] { line_to(bx(-64), by(30), color); });
  p.run(196, [&] { line_to(bx(-64), by(-30), color); });
  // The last four lines join matching corners of the two faces, so each gives both ends.
  p.run(197, [&] { line(bx(-64), by(-30), fx(-64), fy(-30), color); });
  p.run(198, [&] { line(bx(64), by(-30), fx(64), fy(-30), color); });
  p.run(199, [&] { line(bx(64), by(30), fx(64), fy(30), color); });
  p.run(200, [&] { line(bx(-64), by(30), fx(-64), fy(30), color); });
}

void draw_track(float& position) {
  rt::procedure_scope p;
  if (p.skipped()) return;
  float first = 0, lane = 0, tier = 0, slice = 0;
  // Position 12.7 gives slices 13 to 22, at depths 0.3 to 9.3. The first is the slice that the
  // support and collision tests use.
  p.run(158, [&] { first = whole(position) + 1; });
  p.counted(159, lane, 1.0f, 5.0f, 1.0f, [&] {
    p.counted(160, tier, 1.0f, 4.0f, 1.0f, [&] {
      p.counted(161, slice, first, float(ext(first) + 9), 1.0f, [&] {
        if (p.when(162, [&] { return track_grid(slice, tier, lane) == block_cell; })) {
          p.run(162, [&] { draw_block(lane, tier, ext(slice) - position, block_color(tier)); });
        }
        if (p.when(163, [&] { return track_grid(slice, tier, lane) == pickup_cell; })) {
          p.run(163, [&] { draw_block(lane, tier, ext(slice) - position, pickup_color); });
        }
      });
    });
  });
}

void draw_frame_picture(rt::procedure_scope& p, float& game_start) {
  // The two boxes cover the whole 640 by 480 picture and so wipe the previous frame; they must
  // come first. They meet at y 240, the height of the vanishing point.
  p.run(252, [&] { filled_box(0, 0, 640, 240, sky_color); });
  p.run(253, [&] { filled_box(0, 240, 640, 480, ground_color); });
  // Returning the cursor to the top left makes the score and the seconds overwrite the same two
  // rows in each frame.
  p.run(254, [&] { rt::locate_cursor(1, 1, 0, 0, 0, rt::locate_row_given | rt::locate_column_given); });
  p.run(255, [&] { rt::print_line(score); });
  p.run(256, [&] { rt::print_line(float(whole(seconds_between(game_start, rt::timer_seconds())))); });
  p.run(257, [&] { draw_player(player_color); });
  p.run(258, [&] { draw_track(track_pos); });
}

}  // namespace game
