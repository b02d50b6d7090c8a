// The pads' decisions: which control gives which key, the stick's dead zone with its way back,
// the auto-repeat's timing, and each pad's own physical keys.
#include "runtime/host/input/pad_keys.h"

#include <gtest/gtest.h>

#include <set>

#include "runtime/host/input/key_table.h"

namespace {

using rt::pad_control;

// Back gives no key of its own, shown as 0, so it can serve as a modifier: with Start it gives
// key_break whichever of the two is already held. Back held changes nothing for A, which stays 32.
// The stick's directions give the same keys as the D-pad's.
TEST(PadKeys, EachControlGivesTheKeyItStandsFor) {
  const struct {
    const char* what;
    pad_control control;
    bool back_held, start_held;
    std::int32_t key;
  } cases[] = {
      {"A", pad_control::a, false, false, 32},
      {"B", pad_control::b, false, false, 27},
      {"Start", pad_control::start, false, false, 13},
      {"Back alone", pad_control::back, false, false, 0},
      {"Start with Back held", pad_control::start, true, false, rt::key_break},
      {"Back with Start held", pad_control::back, false, true, rt::key_break},
      {"A with Back held", pad_control::a, true, false, 32},
      {"D-pad up", pad_control::dpad_up, false, false, rt::key_up},
      {"D-pad down", pad_control::dpad_down, false, false, rt::key_down},
      {"D-pad left", pad_control::dpad_left, false, false, rt::key_left},
      {"D-pad right", pad_control::dpad_right, false, false, rt::key_right},
      {"stick up", pad_control::stick_up, false, false, rt::key_up},
      {"stick down", pad_control::stick_down, false, false, rt::key_down},
      {"stick left", pad_control::stick_left, false, false, rt::key_left},
      {"stick right", pad_control::stick_right, false, false, rt::key_right},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::pad_control_key(c.control, c.back_held, c.start_held), c.key) << c.what;
  }
}

// The keyboard lets go of a key by its physical number, so two controls sharing one number could
// release each other's key.
TEST(PadKeys, EveryPadHasPhysicalKeysOfItsOwn) {
  std::set<int> keys;
  for (int slot = 0; slot < 4; ++slot) {
    for (int c = 0; c < rt::pad_control_count; ++c) {
      const int key = rt::pad_physical_key(512, slot, static_cast<pad_control>(c));
      EXPECT_GE(key, 512);
      EXPECT_LT(key, 512 + 4 * rt::pad_physical_keys_each);
      // insert reports false in second when the number is already in the set, so a clash shows at
      // the slot and control that repeat it.
      EXPECT_TRUE(keys.insert(key).second) << "slot " << slot << " control " << c;
    }
  }
}

// The bounds are whole numbers cut down: 32767 * 40 / 100 gives 13106, and three quarters of that
// gives 9829. Both must be exceeded, so 13107 presses and 9829 lets go. At 90 per cent the bound
// is 29490; at 0 both bounds are 0, so 1 presses and the exact middle releases.
TEST(PadKeys, TheStickPressesPastTheDeadZoneAndLetsGoInsideThreeQuartersOfIt) {
  // A dead zone of 40 per cent: pressed beyond 13106, held down to beyond 9829.
  const struct {
    const char* what;
    // current is the side already held (-1, 0 or 1) and picks the bound: 10000 keeps a held side
    // but would not press a resting stick. A push past the full dead zone on the other side
    // switches at once, without a 0 between.
    int current, value, dead_zone, side;
  } cases[] = {
      {"resting", 0, 0, 40, 0},
      {"inside the dead zone", 0, 13000, 40, 0},
      {"just past it", 0, 13107, 40, 1},
      {"past it the other way", 0, -13107, 40, -1},
      {"the far end", 0, -32768, 40, -1},
      {"held, back inside the zone but not three quarters", 1, 10000, 40, 1},
      {"held, inside three quarters", 1, 9829, 40, 0},
      {"held left, back a little", -1, -10000, 40, -1},
      {"held left, then flicked right", -1, 20000, 40, 1},
      {"no dead zone: any push", 0, 1, 0, 1},
      {"no dead zone: the middle", 1, 0, 0, 0},
      {"the largest dead zone", 0, 29490, 90, 0},
      {"past the largest dead zone", 0, 29491, 90, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::pad_axis_side(c.current, c.value, c.dead_zone), c.side) << c.what;
  }
}

// The first repeat falls at 500 ms and the others 33 ms apart. At 1500 ms, 1 + 1000 / 33 makes 31
// due; the next falls at 500 + 31 * 33 = 1523, hence 23 to wait.
TEST(PadKeys, AHeldControlRepeatsAsTheKeyboardDoesWithoutBursting) {
  const struct {
    std::int64_t held_ms;
    // Only the wait depends on the repeats given; due is the total since the press. With 2 given
    // at 1500 ms the third, due at 566, is overdue, and the wait is 0 rather than negative.
    int repeats_given;
    int due;
    std::int64_t to_next_ms;
  } cases[] = {
      {0, 0, 0, 500},   {499, 0, 0, 1},     {500, 0, 1, 0},  {500, 1, 1, 33},
      {532, 1, 1, 1},   {533, 1, 2, 0},     {533, 2, 2, 33},  // a loop turn a second late gives one repeat, no burst:
      {1500, 2, 31, 0}, {1500, 31, 31, 23},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::pad_repeats_due(c.held_ms), c.due) << c.held_ms;
    EXPECT_EQ(rt::pad_ms_to_next_repeat(c.held_ms, c.repeats_given), c.to_next_ms)
        << c.held_ms << " ms, " << c.repeats_given << " given";
  }
  // The key counts as well as the control: Start carrying key_break must not repeat, and Back with
  // key 0 has nothing to repeat.
  EXPECT_TRUE(rt::pad_control_repeats(pad_control::dpad_left, rt::key_left));
  EXPECT_TRUE(rt::pad_control_repeats(pad_control::a, 32));
  EXPECT_FALSE(rt::pad_control_repeats(pad_control::start, rt::key_break));
  EXPECT_FALSE(rt::pad_control_repeats(pad_control::back, 0));
}

}  // namespace
