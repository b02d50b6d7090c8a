// The pads' slots both platforms use: a pad beyond the slots waits and takes the first slot freed
// (its keys then that slot's), a pad that goes lets go of what it held, the earliest repeat of all
// pads sets the wait, and the count of key reports never goes back when a slot changes hands.
#include "runtime/host/input/pad_slots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/input/keyboard_fixture.h"
#include "runtime/host/input/key_table.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/host/port/platform.h"

namespace {

using rt::pad_control;
using rt::pad_slot_table;

class PadSlots : public keyboard_fixture {};

TEST_F(PadSlots, APadBeyondTheSlotsWaitsAndTakesTheFirstSlotFreed) {
  pad_slot_table slots;
  for (pad_slot_table::pad_id id = 10; id < 10 + rt::pad_slot_count; ++id) ASSERT_NE(slots.take_free(id), nullptr);
  EXPECT_EQ(slots.take_free(99), nullptr);
  EXPECT_EQ(slots.find(99), nullptr);
  EXPECT_NE(slots.find(11), nullptr);

  EXPECT_TRUE(slots.let_go(11));
  EXPECT_FALSE(slots.let_go(11));  // gone already
  rt::pad_presses* waiting = slots.take_free(99);
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(slots.find(99), waiting);
  // The freed slot's keys: its A is slot 1's physical key (letting go of that key lets go of the
  // A it gave), and it holds nothing of the pad before.
  EXPECT_FALSE(waiting->is_down(pad_control::a));
  waiting->set_control(pad_control::a, true, 1000);
  EXPECT_EQ(buffered(), std::vector<std::string>{" "});
  rt::host_key_up(rt::pad_physical_key(rt::first_pad_key, 1, pad_control::a));
  EXPECT_EQ(rt::is_key_down(32), 0);
}

TEST_F(PadSlots, APadThatGoesLetsGoOfEveryKeyItHeldAndOthersKeepTheirs) {
  pad_slot_table slots;
  slots.take_free(1)->set_control(pad_control::dpad_up, true, 1000);
  slots.take_free(2)->set_control(pad_control::b, true, 1000);
  buffered();
  ASSERT_EQ(rt::is_key_down(rt::key_up), 1);
  slots.let_go_unless([](pad_slot_table::pad_id id) { return id == 2; });
  EXPECT_EQ(rt::is_key_down(rt::key_up), 0);
  EXPECT_EQ(rt::is_key_down(27), 1);
  EXPECT_FALSE(slots.find(1));
  slots.let_go_all();
  EXPECT_EQ(rt::is_key_down(27), 0);
  EXPECT_FALSE(slots.any());
  EXPECT_TRUE(buffered().empty());  // letting go buffers nothing
}

TEST_F(PadSlots, TheEarliestRepeatOfAllPadsSetsTheWaitAndReportsOnlyCount) {
  pad_slot_table slots;
  EXPECT_EQ(slots.report_repeats(0), -1);
  slots.take_free(1)->set_control(pad_control::a, true, 1000);
  slots.take_free(2)->set_control(pad_control::b, true, 1200);
  EXPECT_EQ(slots.report_repeats(1100), rt::pad_repeat_delay_ms - 100);  // pad 1's first repeat
  EXPECT_EQ(slots.report_repeats(1500), rt::pad_repeat_interval_ms);     // pad 1 repeated now
  const std::uint64_t made = slots.reports_made();
  slots.let_go(1);
  slots.take_free(3);                                                    // pad 3 takes pad 1's slot afresh
  EXPECT_EQ(slots.reports_made(), made + 1);                             // pad 1's release counted, nothing lost
  EXPECT_EQ(slots.report_repeats(1500), rt::pad_repeat_delay_ms - 300);  // pad 2 alone repeats
}

}  // namespace
