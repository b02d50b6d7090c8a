// The hand-over protocol of the frame slots on one thread: the presentation's choice as a
// decision table, and the composer's choice of a slot and its putting back.
#include "runtime/host/frame/frame_slot.h"

#include <gtest/gtest.h>

namespace {

constexpr rt::slot_state F = rt::slot_state::free, C = rt::slot_state::being_composed, R = rt::slot_state::ready,
                         D = rt::slot_state::displayed;

struct slot_case {
  const char* name;
  rt::slot_view slots[3];
  int chosen;
  bool newer;
  unsigned release;
};

const slot_case slot_cases[] = {
    {"nothing_yet", {{F, 0}, {F, 0}, {C, 1}}, -1, false, 0},
    {"first_ready_frame", {{F, 0}, {R, 1}, {F, 0}}, 1, true, 0},
    {"displayed_kept_when_nothing_newer", {{D, 4}, {F, 0}, {C, 5}}, 0, false, 0},
    {"newer_ready_replaces_displayed", {{D, 4}, {R, 5}, {F, 0}}, 1, true, 1u},
    {"older_ready_ignored", {{D, 6}, {R, 5}, {F, 0}}, 0, false, 0},
    {"newest_of_two_ready_and_both_older_freed", {{R, 3}, {R, 7}, {D, 5}}, 1, true, 1u | 4u},
    {"two_ready_no_displayed", {{R, 9}, {F, 0}, {R, 8}}, 0, true, 4u},
    {"composing_slot_never_touched", {{C, 2}, {R, 3}, {D, 1}}, 1, true, 4u},
};

TEST(SlotChoice, DecisionTable) {
  for (const slot_case& c : slot_cases) {
    SCOPED_TRACE(c.name);
    const rt::slot_plan plan = rt::plan_presentation(c.slots);
    EXPECT_EQ(plan.chosen, c.chosen);
    EXPECT_EQ(plan.newer, c.newer);
    EXPECT_EQ(plan.release_mask, c.release);
  }
}

// Sets the three slots to the given states and frame numbers.
void set_slots(const rt::slot_view (&views)[3]) {
  for (int i = 0; i < 3; ++i) {
    rt::frame_slots[i].state.store(views[i].state);
    rt::frame_slots[i].frame_number.store(views[i].frame_number);
  }
}

int index_of(const rt::frame_slot* slot) { return slot == nullptr ? -1 : static_cast<int>(slot - rt::frame_slots); }

struct composing_case {
  const char* name;
  rt::slot_view slots[3];
  int taken;  // -1: none
  bool was_ready;
};

TEST(FrameSlotProtocol, TheComposerTakesTheLastFreeSlotElseTheOldestReadyOne) {
  const composing_case cases[] = {
      {"all_free_the_last_one", {{F, 0}, {F, 0}, {F, 0}}, 2, false},
      {"a_free_slot_before_a_ready_one", {{R, 4}, {F, 2}, {D, 3}}, 1, false},
      {"the_oldest_ready_one", {{R, 7}, {D, 6}, {R, 5}}, 2, true},
      {"none_while_one_is_composed_and_two_displayed", {{D, 3}, {C, 5}, {D, 4}}, -1, false},
  };
  for (const composing_case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::reset_frame_slots();
    set_slots(c.slots);
    const rt::composing_slot taken = rt::take_slot_for_composing(9);
    ASSERT_EQ(index_of(taken.slot), c.taken);
    if (taken.slot == nullptr) continue;
    EXPECT_EQ(taken.was_ready, c.was_ready);
    EXPECT_EQ(taken.earlier_number, c.slots[c.taken].frame_number);
    EXPECT_EQ(taken.slot->state.load(), C);
    EXPECT_EQ(taken.slot->frame_number.load(), 9u);
  }
  rt::reset_frame_slots();
}

TEST(FrameSlotProtocol, ACompositionIsPublishedOrPutBack) {
  rt::reset_frame_slots();
  set_slots({{R, 4}, {D, 3}, {C, 0}});
  rt::newest_frame.store(4);

  // Published: ready with its number, the newest frame.
  rt::composing_slot taken = rt::take_slot_for_composing(5);
  ASSERT_EQ(index_of(taken.slot), 0);
  rt::publish_frame(*taken.slot);
  EXPECT_EQ(rt::frame_slots[0].state.load(), R);
  EXPECT_EQ(rt::frame_slots[0].frame_number.load(), 5u);
  EXPECT_EQ(rt::newest_frame.load(), 5u);

  // Put back keeping its frame: ready again with the earlier number; the pass is the newest.
  taken = rt::take_slot_for_composing(6);
  ASSERT_EQ(index_of(taken.slot), 0);
  rt::put_back_slot(taken, 6, true);
  EXPECT_EQ(rt::frame_slots[0].state.load(), R);
  EXPECT_EQ(rt::frame_slots[0].frame_number.load(), 5u);
  EXPECT_EQ(rt::newest_frame.load(), 6u);

  // Put back without it: free.
  taken = rt::take_slot_for_composing(7);
  rt::put_back_slot(taken, 7, false);
  EXPECT_EQ(rt::frame_slots[0].state.load(), F);
  EXPECT_EQ(rt::newest_frame.load(), 7u);

  // The frame thread's most recent frame and the window's shown frame.
  set_slots({{R, 8}, {D, 3}, {D, 2}});
  EXPECT_EQ(index_of(rt::most_recent_frame(nullptr)), 0);
  EXPECT_EQ(index_of(rt::most_recent_frame(&rt::frame_slots[0])), 1);
  EXPECT_EQ(index_of(rt::shown_frame_slot()), 1);
  rt::reset_frame_slots();
}

}  // namespace
