#include "runtime/base/idle_poll.h"

#include <algorithm>

namespace rt {

idle_decision decide_idle(std::chrono::nanoseconds gap, idle_state run) {
  if (gap < std::chrono::nanoseconds::zero() || gap > longest_idle_step) return {};
  if (gap > tight_poll_gap) return {microseconds{0}, idle_state{0, run.step}};
  const int tight_polls = run.tight_polls + 1;
  if (tight_polls < polls_before_sleeping) return {microseconds{0}, idle_state{tight_polls, run.step}};
  const microseconds step = run.step <= microseconds{0} ? first_idle_step : std::min(run.step * 2, longest_idle_step);
  return {step, idle_state{tight_polls, step}};
}

microseconds idle_poll::step_for_empty(steady_time now) {
  const idle_decision decision = have_empty_ ? decide_idle(now - last_empty_, run_) : idle_decision{};
  next_run_ = decision.next;
  return decision.sleep;
}

void idle_poll::answered_empty(steady_time now) {
  last_empty_ = now;
  have_empty_ = true;
  run_ = next_run_;
}

void idle_poll::found() {
  have_empty_ = false;
  run_ = {};
  next_run_ = {};
}

}  // namespace rt
