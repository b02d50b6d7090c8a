#include "game/track.h"

#include "game/game_state.h"
#include "runtime/runtime.h"

namespace game {

void clear_track() {
  rt::procedure_scope p;
  if (p.skipped()) return;
  float lane = 0, tier = 0, slice = 0;
  p.counted(310, lane, 1.0f, 5.0f, 1.0f, [&] {
    p.counted(310, tier, 1.0f, 5.0f, 1.0f, [&] {
      p.counted(311, slice, 1.0f, 106.0f, 1.0f,
                [&] { p.run(311, [&] { track_grid(slice, tier, lane) = empty_cell; }); });
    });
  });
}

// The last stretch of stage 3 is a floor one lane wide under a ceiling block. It starts in lane 5,
// where the moving floor before it ends, and moves one lane to the left every ten slices, so a
// player running at full speed has about ten frames to make each one-lane step.
int last_stretch_lane(float x) { return 5 - static_cast<int>(whole((ext(x) - 50) / 10)); }

namespace {

// Places the pickups, the same for every stage: one fixed, fifty at random.
void place_pickups(rt::procedure_scope& p, float& i, float& lane, float& tier, float& slice) {
  p.run(314, [&] { track_grid(15, 2, 3) = pickup_cell; });
  p.counted(315, i, 1.0f, 50.0f, 1.0f, [&] {
    p.run(316, [&] { lane = whole(float(ext(rt::random_single()) * 5)) + 1; });
    p.run(317, [&] { tier = whole(float(ext(rt::random_single()) * 3)) + 2; });
    p.run(318, [&] { slice = whole(float(ext(rt::random_single()) * 80)) + 11; });
    p.run(319, [&] { track_grid(slice, tier, lane) = pickup_cell; });
  });
}

// Lays the blocks of stage 1: a patchy floor, rows of raised blocks across the track, a raised
// stretch in every other lane, and a full floor at the end.
void build_stage_one(rt::procedure_scope& p, float& lane, float& slice) {
  p.counted(323, lane, 1.0f, 5.0f, 3.0f, [&] {
    p.counted(324, slice, 1.0f, 95.0f, 3.0f, [&] { p.run(325, [&] { track_grid(slice, 1, lane) = block_cell; }); });
  });
  p.counted(327, lane, 1.0f, 5.0f, 2.0f, [&] {
    p.counted(328, slice, 1.0f, 95.0f, 2.0f, [&] { p.run(329, [&] { track_grid(slice, 1, lane) = block_cell; }); });
  });
  p.counted(331, slice, 1.0f, 95.0f, 13.0f, [&] { p.run(332, [&] { track_grid(slice, 1, 2) = block_cell; }); });
  p.counted(334, lane, 1.0f, 5.0f, 1.0f, [&] {
    p.counted(335, slice, 1.0f, 95.0f, 10.0f, [&] { p.run(336, [&] { track_grid(slice, 2, lane) = block_cell; }); });
  });
  p.counted(338, lane, 1.0f, 5.0f, 2.0f, [&] {
    p.counted(339, slice, 20.0f, 40.0f, 1.0f, [&] {
      p.run(340, [&] { track_grid(slice, 2, lane) = block_cell; });
      p.run(341, [&] { track_grid(slice, 1, lane) = block_cell; });
    });
    p.counted(343, slice, 30.0f, 40.0f, 1.0f, [&] { p.run(344, [&] { track_grid(slice, 3, lane) = block_cell; }); });
  });
  p.counted(347, lane, 1.0f, 5.0f, 1.0f, [&] {
    p.counted(348, slice, 96.0f, 98.0f, 1.0f, [&] { p.run(349, [&] { track_grid(slice, 1, lane) = block_cell; }); });
  });
  p.counted(351, slice, 90.0f, 100.0f, 1.0f, [&] {
    p.counted(352, lane, 1.0f, 5.0f, 1.0f, [&] { p.run(353, [&] { track_grid(slice, 1, lane) = block_cell; }); });
  });
}

// Lays the blocks of stage 2: a full floor, a ceiling over slices 10 to 50 with staggered blocks
// under it, then low and high blocks by turns up to slice 90.
void build_stage_two(rt::procedure_scope& p, float& lane, float& slice) {
  p.run(358, [&] { track_grid(9, 2, 5) = block_cell; });
  p.counted(359, lane, 1.0f, 5.0f, 1.0f, [&] {
    p.counted(360, slice, 1.0f, 100.0f, 1.0f, [&] { p.run(361, [&] { track_grid(slice, 1, lane) = block_cell; }); });
  });
  p.counted(363, lane, 1.0f, 5.0f, 1.0f, [&] {
    p.counted(364, slice, 10.0f, 50.0f, 1.0f, [&] { p.run(365, [&] { track_grid(slice, 3, lane) = block_cell; }); });
  });
  p.counted(367, lane, 1.0f, 5.0f, 2.0f, [&] {
    p.counted(368, slice, 10.0f, 50.0f, 4.0f, [&] { p.run(369, [&] { track_grid(slice, 2, lane) = block_cell; }); });
  });
  p.counted(371, lane, 2.0f, 5.0f, 2.0f, [&] {
    p.counted(372, slice, 12.0f, 50.0f, 4.0f, [&] { p.run(373, [&] { track_grid(slice, 2, lane) = block_cell; }); });
  });
  p.counted(375, slice, 55.0f, 90.0f, 4.0f, [&] {
    p.run(376, [&] { track_grid(slice, 2, 1) = block_cell; });
    p.run(377, [&] { track_grid(slice, 3, 2) = block_cell; });
    p.run(378, [&] { track_grid(slice, 2, 3) = block_cell; });
    p.run(379, [&] { track_grid(slice, 3, 4) = block_cell; });
    p.run(380, [&] { track_grid(slice, 2, 5) = block_cell; });
  });
  p.counted(382, slice, 57.0f, 90.0f, 4.0f, [&] {
    p.run(383, [&] { track_grid(slice, 3, 1) = block_cell; });
    p.run(384, [&] { track_grid(slice, 2, 2) = block_cell; });
    p.run(385, [&] { track_grid(slice, 3, 3) = block_cell; });
    p.run(386, [&] { track_grid(slice, 2, 4) = block_cell; });
    p.run(387, [&] { track_grid(slice, 3, 5) = block_cell; });
  });
}

// Lays the blocks of stage 3: a floor at both ends, diagonal runs of floor with blocks above them,
// and the one-lane last stretch under its ceiling blocks.
void build_stage_three(rt::procedure_scope& p, float& lane, float& slice, float& k, float& l, float& x) {
  p.counted(392, slice, 1.0f, 10.0f, 1.0f, [&] {
    p.counted(393, lane, 1.0f, 5.0f, 1.0f, [&] { p.run(394, [&] { track_grid(slice, 1, lane) = block_cell; }); });
  });
  p.counted(396, k, 10.0f, 50.0f, 5.0f, [&] {
    p.counted(397, l, 1.0f, 5.0f, 1.0f, [&] {
      p.run(398, [&] { track_grid(ext(k) + l, 1, l) = block_cell; });
      p.run(399, [&] { track_grid(ext(k) + l, 2, 5 - ext(l)) = block_cell; });
    });
  });
  p.counted(402, slice, 90.0f, 100.0f, 1.0f, [&] {
    p.counted(403, lane, 1.0f, 5.0f, 1.0f, [&] { p.run(404, [&] { track_grid(slice, 1, lane) = block_cell; }); });
  });
  p.counted(406, x, 50.0f, 90.0f, 1.0f, [&] {
    p.run(407, [&] { lane = float(last_stretch_lane(x)); });
    p.run(408, [&] { track_grid(x, 1, lane) = block_cell; });
    p.run(409, [&] { track_grid(x, 3, lane) = block_cell; });
  });
}

}  // namespace

void build_stage(float& stage) {
  rt::procedure_scope p;
  if (p.skipped()) return;
  float i = 0, lane = 0, tier = 0, slice = 0, k = 0, l = 0, x = 0;

  place_pickups(p, i, lane, tier, slice);
  if (p.when(322, [&] { return stage == 1; })) build_stage_one(p, lane, slice);
  if (p.when(357, [&] { return stage == 2; })) build_stage_two(p, lane, slice);
  if (p.when(391, [&] { return stage == 3; })) build_stage_three(p, lane, slice, k, l, x);
}

}  // namespace game
