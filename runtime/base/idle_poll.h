// Pacing a program loop that does nothing but poll.
//
// A run-time poll that finds nothing new (read_key with no key waiting, timer_seconds with the
// same value) answers at once while the program does work between its polls. Only when the same
// poll comes again within tight_poll_gap of the previous empty answer, so that the loop does
// nothing else, does the poll sleep before it answers: read_key in growing steps up to a
// millisecond, timer_seconds until the timer's next step. A key press or a statement check wakes
// the sleep at once (wakeups.h).
#pragma once

#include <chrono>

#include "runtime/base/wakeups.h"

namespace rt {

using std::chrono::microseconds;

// The longest time between an empty answer and the next poll that still counts as polling only.
inline constexpr std::chrono::nanoseconds tight_poll_gap = std::chrono::microseconds(5);
// The first sleep of a polling-only loop, and the longest one.
inline constexpr microseconds first_idle_step{20};
inline constexpr microseconds longest_idle_step{1000};

// What an empty poll does, given the time since the previous empty answer (`gap`) and the step
// that poll carried: a gap within tight_poll_gap sleeps first_idle_step, or double the carried
// step up to longest_idle_step; a slightly longer gap (one slow turn of a polling loop, such as
// the first after a sleep) answers at once and keeps the step; a gap over longest_idle_step (the
// program did work), a clock that went back, or no previous empty answer starts again from none.
struct idle_decision {
  microseconds sleep{0};    // to take before answering (0: answer at once)
  microseconds carried{0};  // the step the next empty poll builds on
};
idle_decision decide_idle(std::chrono::nanoseconds gap, microseconds carried_step);

// One polling operation's pacing state. Each thread that polls keeps its own.
class idle_poll {
 public:
  // The poll found nothing new at `now`: the sleep to take before answering (0: none).
  microseconds step_for_empty(steady_time now);
  // The poll answers now with nothing new.
  void answered_empty(steady_time now);
  // The poll found something: the next empty poll starts from none.
  void found();

 private:
  steady_time last_empty_{};
  bool have_empty_ = false;
  microseconds carried_{0};
  microseconds next_carried_{0};
};

}  // namespace rt
