/*
 * Decides whether a poll that found nothing answers at once or sleeps first. step_for_empty works
 * out the sleep from the time since the last empty answer, and answered_empty then makes the
 * resulting run current and restarts that time. A find drops the run, so the next empty poll
 * answers at once.
 */
#include "runtime/base/idle_poll.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace rt {

namespace {

// Writer: set_longest_idle_step (a platform's start-up, before the program thread starts, or a
// test). Readers: every idle_poll's empty poll on the program thread.
std::atomic<std::int64_t> longest_step_us{longest_idle_step.count()};

}  // namespace

void set_longest_idle_step(microseconds step) {
  longest_step_us.store(std::max(step, first_idle_step).count(), std::memory_order_relaxed);
}

microseconds current_longest_idle_step() { return microseconds{longest_step_us.load(std::memory_order_relaxed)}; }

idle_decision decide_idle(std::chrono::nanoseconds gap, idle_state run, microseconds longest) {
  if (gap < std::chrono::nanoseconds::zero() || gap > longest) return {};
  if (gap > tight_poll_gap) return {microseconds{0}, idle_state{0, run.step}};
  const int tight_polls = run.tight_polls + 1;
  if (tight_polls < polls_before_sleeping) return {microseconds{0}, idle_state{tight_polls, run.step}};
  // A slower turn restarts the count but keeps the step: a run that had reached 80 us sleeps 160
  // us at its third tight poll.
  const microseconds step = run.step <= microseconds{0} ? first_idle_step : std::min(run.step * 2, longest);
  return {step, idle_state{tight_polls, step}};
}

microseconds idle_poll::step_for_empty(steady_time now) {
  const idle_decision decision =
      have_empty_ ? decide_idle(now - last_empty_, run_, current_longest_idle_step()) : idle_decision{};
  // Kept apart from run_ until answered_empty, so asking twice before answering counts one poll.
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
