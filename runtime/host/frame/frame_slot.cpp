#include "runtime/host/frame/frame_slot.h"

#include <cstdlib>

#include "runtime/host/port/window_requests.h"

namespace rt {

frame_slot frame_slots[3];
std::atomic<std::uint64_t> newest_frame{0};

void reset_frame_slots() {
  for (frame_slot& slot : frame_slots) {
    slot.state.store(slot_state::free);
    slot.frame_number.store(0);
    std::free(slot.pixels);
    slot.pixels = nullptr;
    slot.width = 0;
    slot.height = 0;
    slot.capacity = 0;
    slot.changes_since = 0;
    slot.changed_top = 0;
    slot.changed_bottom = -1;
    slot.palette_picture = 0;
    slot.text_picture = 0;
  }
}

namespace {

// The slot a new frame goes into: the highest-numbered free slot, else the oldest ready one;
// null when every slot is being composed or displayed.
frame_slot* slot_to_compose_into() {
  frame_slot* chosen = nullptr;
  std::uint64_t oldest = 0;
  for (frame_slot& slot : frame_slots) {
    if (slot.state.load() != slot_state::ready) continue;
    const std::uint64_t number = slot.frame_number.load();
    if (chosen == nullptr || number < oldest) {
      chosen = &slot;
      oldest = number;
    }
  }
  for (frame_slot& slot : frame_slots) {
    if (slot.state.load() == slot_state::free) chosen = &slot;
  }
  return chosen;
}

// How often each side makes its choice again when the other side moved the chosen slot first.
constexpr int choice_attempts = 8;

}  // namespace

composing_slot take_slot_for_composing(std::uint64_t number) {
  for (int attempt = 0; attempt < choice_attempts; ++attempt) {
    frame_slot* chosen = slot_to_compose_into();
    if (chosen == nullptr) return {};
    slot_state expected = chosen->state.load();
    if (expected != slot_state::free && expected != slot_state::ready) continue;
    if (!chosen->state.compare_exchange_strong(expected, slot_state::being_composed)) continue;
    composing_slot taken;
    taken.slot = chosen;
    taken.was_ready = expected == slot_state::ready;
    taken.earlier_number = chosen->frame_number.load();
    chosen->frame_number.store(number);
    return taken;
  }
  return {};
}

void publish_frame(frame_slot& slot) {
  const std::uint64_t number = slot.frame_number.load();
  slot.state.store(slot_state::ready);
  newest_frame.store(number);
  request_presentation();
}

void put_back_slot(const composing_slot& taken, std::uint64_t number, bool keep_its_frame) {
  newest_frame.store(number);
  if (keep_its_frame) {
    taken.slot->frame_number.store(taken.earlier_number);
    taken.slot->state.store(slot_state::ready);
  } else {
    taken.slot->state.store(slot_state::free);
  }
}

const frame_slot* most_recent_frame(const frame_slot* except) {
  const frame_slot* newest = nullptr;
  std::uint64_t newest_number = 0;
  for (const frame_slot& slot : frame_slots) {
    if (&slot == except) continue;
    const slot_state state = slot.state.load();
    if (state != slot_state::ready && state != slot_state::displayed) continue;
    const std::uint64_t number = slot.frame_number.load();
    if (newest == nullptr || number > newest_number) {
      newest = &slot;
      newest_number = number;
    }
  }
  return newest;
}

slot_plan plan_presentation(const slot_view (&slots)[3]) {
  slot_plan plan;
  int displayed = -1;
  for (int i = 0; i < 3; ++i) {
    if (slots[i].state == slot_state::displayed &&
        (displayed < 0 || slots[i].frame_number > slots[displayed].frame_number)) {
      displayed = i;
    }
  }
  int newest_ready = -1;
  for (int i = 0; i < 3; ++i) {
    if (slots[i].state != slot_state::ready) continue;
    if (displayed >= 0 && slots[i].frame_number <= slots[displayed].frame_number) continue;
    if (newest_ready < 0 || slots[i].frame_number > slots[newest_ready].frame_number) newest_ready = i;
  }
  if (newest_ready >= 0) {
    plan.chosen = newest_ready;
    plan.newer = true;
    for (int i = 0; i < 3; ++i) {
      const bool held = slots[i].state == slot_state::ready || slots[i].state == slot_state::displayed;
      if (i != newest_ready && held && slots[i].frame_number < slots[newest_ready].frame_number) {
        plan.release_mask |= 1u << i;
      }
    }
  } else {
    plan.chosen = displayed;
  }
  return plan;
}

namespace {

// The slots as they are now, for plan_presentation.
void view_slots(slot_view (&views)[3]) {
  for (int i = 0; i < 3; ++i) {
    views[i].state = frame_slots[i].state.load();
    views[i].frame_number = frame_slots[i].frame_number.load();
  }
}

// Frees the slots of `release_mask`, all older than the frame `chosen_number` just displayed.
// The older displayed slots go first: while an older ready slot is held below, the composer
// then always finds the third slot free or ready.
void release_older_slots(unsigned release_mask, std::uint64_t chosen_number) {
  for (int i = 0; i < 3; ++i) {
    if ((release_mask & (1u << i)) == 0) continue;
    // Only this thread moves displayed slots.
    if (frame_slots[i].state.load() == slot_state::displayed) frame_slots[i].state.store(slot_state::free);
  }
  for (int i = 0; i < 3; ++i) {
    if ((release_mask & (1u << i)) == 0) continue;
    slot_state state = frame_slots[i].state.load();
    if (state == slot_state::ready && frame_slots[i].state.compare_exchange_strong(state, slot_state::displayed)) {
      // Held still, the slot's number can be trusted: the composer may have taken it and made a
      // newer frame in it since the plan was made. A newer frame stays ready for the next call.
      const bool older = frame_slots[i].frame_number.load() < chosen_number;
      frame_slots[i].state.store(older ? slot_state::free : slot_state::ready);
    }
  }
}

}  // namespace

presentation_choice take_slot_for_presentation() {
  for (int attempt = 0; attempt < choice_attempts; ++attempt) {
    slot_view views[3];
    view_slots(views);
    const slot_plan plan = plan_presentation(views);
    if (plan.chosen < 0 || !plan.newer) return {plan.chosen, false};
    slot_state expected = slot_state::ready;
    if (!frame_slots[plan.chosen].state.compare_exchange_strong(expected, slot_state::displayed)) continue;
    release_older_slots(plan.release_mask, frame_slots[plan.chosen].frame_number.load());
    return {plan.chosen, true};
  }
  // The composer kept taking the chosen slot: show what is displayed, if anything.
  for (int i = 0; i < 3; ++i) {
    if (frame_slots[i].state.load() == slot_state::displayed) return {i, false};
  }
  return {};
}

const frame_slot* shown_frame_slot() {
  const frame_slot* newest = nullptr;
  for (const frame_slot& slot : frame_slots) {
    if (slot.state.load() != slot_state::displayed) continue;
    if (newest == nullptr || slot.frame_number.load() > newest->frame_number.load()) newest = &slot;
  }
  return newest;
}

}  // namespace rt
