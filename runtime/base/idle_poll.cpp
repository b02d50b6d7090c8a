#include "runtime/base/idle_poll.h"

#include <algorithm>

namespace rt {

idle_decision decide_idle(std::chrono::nanoseconds gap, microseconds carried_step) {
  if (gap < std::chrono::nanoseconds::zero() || gap > longest_idle_step) return {};
  if (gap > tight_poll_gap) return {microseconds{0}, carried_step};
  const microseconds step =
      carried_step <= microseconds{0} ? first_idle_step : std::min(carried_step * 2, longest_idle_step);
  return {step, step};
}

microseconds idle_poll::step_for_empty(steady_time now) {
  const idle_decision decision = have_empty_ ? decide_idle(now - last_empty_, carried_) : idle_decision{};
  next_carried_ = decision.carried;
  return decision.sleep;
}

void idle_poll::answered_empty(steady_time now) {
  last_empty_ = now;
  have_empty_ = true;
  carried_ = next_carried_;
}

void idle_poll::found() {
  have_empty_ = false;
  carried_ = microseconds{0};
  next_carried_ = microseconds{0};
}

}  // namespace rt
