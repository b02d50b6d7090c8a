// Pacing a program loop that does nothing but poll.
//
// A run-time poll that finds nothing new (read_key with no key waiting, timer_seconds with the
// value it gave last) answers at once while the program does work between its polls. Only when
// empty answers keep coming back to back, each poll within tight_poll_gap of the previous empty
// answer, so that the loop does nothing else, does the poll sleep before it answers: read_key in
// growing steps up to two milliseconds, timer_seconds until the timer's next step. Two or three reads
// in a row in a program's statements never sleep: it takes polls_before_sleeping tight empty
// polls in a row. A key press or a statement check wakes the sleep at once (wakeups.h).
#pragma once

#include <chrono>

#include "runtime/base/wakeups.h"

namespace rt {

using std::chrono::microseconds;

// The longest time between an empty answer and the next poll that still counts as polling only.
inline constexpr std::chrono::nanoseconds tight_poll_gap = std::chrono::microseconds(5);
// Tight empty polls in a row before one sleeps.
inline constexpr int polls_before_sleeping = 3;
// The first sleep of a polling-only loop, and the longest one unless the platform sets another.
inline constexpr microseconds first_idle_step{20};
inline constexpr microseconds longest_idle_step{2000};

// The longest sleep of this process's polling-only loops. A key press or a statement check ends
// the sleep at once whatever its length: it bounds only how late such a loop sees what wakes
// nobody (the clock read between its polls) and how often an idle program thread wakes. A
// platform where a wake costs more sets a longer one at start-up, before the program thread
// starts; a value below first_idle_step counts as first_idle_step.
void set_longest_idle_step(microseconds step);
microseconds current_longest_idle_step();

// How far a run of empty polls has come: the tight empty polls in a row, and the last sleep.
struct idle_state {
  int tight_polls = 0;
  microseconds step{0};
  friend bool operator==(const idle_state&, const idle_state&) = default;
};

// What an empty poll does, given the time since the previous empty answer (`gap`) and the run so
// far: the sleep to take before answering (0: answer at once) and the run it leaves.
//   - a gap within tight_poll_gap counts one more tight poll; from the polls_before_sleeping-th
//     on, the poll sleeps first_idle_step, then double the last sleep, up to `longest`;
//   - a slightly longer gap (one slow turn of a polling loop, such as the first after a sleep)
//     answers at once and starts the count again, keeping the last sleep for the next run;
//   - a gap over `longest` (the program did work) or a clock that went back starts afresh.
struct idle_decision {
  microseconds sleep{0};
  idle_state next;
};
idle_decision decide_idle(std::chrono::nanoseconds gap, idle_state run, microseconds longest = longest_idle_step);

// One polling operation's pacing state. Each thread that polls keeps its own.
class idle_poll {
 public:
  // The poll found nothing new at `now`: the sleep to take before answering (0: none).
  microseconds step_for_empty(steady_time now);
  // The poll answers now with nothing new.
  void answered_empty(steady_time now);
  // The poll found something: the next empty poll starts a new run.
  void found();

 private:
  steady_time last_empty_{};
  bool have_empty_ = false;
  idle_state run_{};
  idle_state next_run_{};
};

}  // namespace rt
