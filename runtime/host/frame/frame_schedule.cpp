/*
 * Alternates composing passes with lock-key passes, and lets an answered key claim the next
 * composing pass early.
 */
#include "runtime/host/frame/frame_schedule.h"

#include "runtime/host/frame/frame_timing.h"

namespace rt {

frame_schedule::step frame_schedule::pass() {
  const bool composing = composing_next_;
  composing_next_ = !composing_next_;
  if (!composing) return step::lock_keys;
  if (composition_taken_) {
    composition_taken_ = false;
    return step::nothing;
  }
  return step::compose;
}

frame_schedule::step frame_schedule::answer(std::uint64_t now_ms, bool displaying) {
  if (!displaying || composition_taken_) return step::nothing;
  // With the last frame built at 1000, an answer at 1031 waits for the pass, while one at 1032
  // composes.
  if (any_built_ && now_ms < last_built_ms_ + frame_interval_ms) return step::nothing;
  composition_taken_ = true;
  return step::compose;
}

void frame_schedule::frame_built(std::uint64_t now_ms) {
  any_built_ = true;
  last_built_ms_ = now_ms;
}

}  // namespace rt
