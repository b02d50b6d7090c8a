// The heaviest frame of stage 1: the frame picture (sky, ground, score and seconds, the player
// figure and the ten slices ahead) at the position of stage 1 where the most cells are drawn,
// against the floor of its two filled boxes alone. Headless: the picture goes into the mode-12
// page in memory; no frame is composed or presented.
#include <benchmark/benchmark.h>

#include "game/game_state.h"
#include "game/track.h"
#include "game/view.h"
#include "runtime/core/numeric.h"
#include "runtime/graphics/lines.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/process/procedure.h"
#include "tools/stage_one.h"

namespace {

// The whole positions from 0 to 89 whose ten slices ahead hold the most cells.
float heaviest_position() {
  float best = 0;
  int most = -1;
  for (int position = 0; position < 90; ++position) {
    int cells = 0;
    for (int slice = position + 1; slice <= position + 10; ++slice) {
      for (int tier = 1; tier <= 4; ++tier) {
        for (int lane = 1; lane <= 5; ++lane) cells += game::track_grid(slice, tier, lane) != 0;
      }
    }
    if (cells > most) {
      most = cells;
      best = static_cast<float>(position) + 0.5f;
    }
  }
  return best;
}

void heaviest_stage_one_frame(benchmark::State& state) {
  stage_one::set_up();
  game::track_pos = heaviest_position();
  float game_start = rt::timer_seconds();
  rt::procedure_scope p;
  for (auto _ : state) game::draw_frame_picture(p, game_start);
  state.counters["track_pos"] = game::track_pos;
}
BENCHMARK(heaviest_stage_one_frame)->Unit(benchmark::kMicrosecond);

void floor_sky_and_ground(benchmark::State& state) {
  stage_one::set_up();
  for (auto _ : state) {
    rt::draw_line(0, 0, 640, 240, 9, rt::filled_box_shape, 0, rt::line_first_given | rt::line_color_given);
    rt::draw_line(0, 240, 640, 480, 8, rt::filled_box_shape, 0, rt::line_first_given | rt::line_color_given);
  }
}
BENCHMARK(floor_sky_and_ground)->Unit(benchmark::kMicrosecond);

}  // namespace
