// When a poll that found nothing sleeps before it answers: the decision table and the pacing of
// a sequence of empty polls.
#include "runtime/base/idle_poll.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

TEST(IdlePollTest, TheDecisionFollowsTheGapAndTheCarriedStep) {
  struct row {
    nanoseconds gap;
    microseconds carried;
    microseconds sleep;
    microseconds carried_on;
  };
  const row rows[] = {
      // Polling only (a gap of at most 5 us): the first step, then doubling up to a millisecond.
      {nanoseconds(0), microseconds(0), microseconds(20), microseconds(20)},
      {nanoseconds(5000), microseconds(0), microseconds(20), microseconds(20)},
      {nanoseconds(300), microseconds(20), microseconds(40), microseconds(40)},
      {nanoseconds(300), microseconds(320), microseconds(640), microseconds(640)},
      {nanoseconds(300), microseconds(640), microseconds(1000), microseconds(1000)},
      {nanoseconds(300), microseconds(1000), microseconds(1000), microseconds(1000)},
      // One slow turn of the loop: no sleep, the step is kept for the next tight poll.
      {nanoseconds(5001), microseconds(0), microseconds(0), microseconds(0)},
      {microseconds(15), microseconds(1000), microseconds(0), microseconds(1000)},
      {microseconds(1000), microseconds(80), microseconds(0), microseconds(80)},
      // The program worked for over a millisecond, or the clock went back: start again.
      {microseconds(1001), microseconds(1000), microseconds(0), microseconds(0)},
      {std::chrono::seconds(3), microseconds(320), microseconds(0), microseconds(0)},
      {nanoseconds(-1), microseconds(640), microseconds(0), microseconds(0)},
  };
  for (const row& r : rows) {
    const rt::idle_decision decision = rt::decide_idle(r.gap, r.carried);
    EXPECT_EQ(decision.sleep, r.sleep) << r.gap.count() << " ns after carrying " << r.carried.count() << " us";
    EXPECT_EQ(decision.carried, r.carried_on) << r.gap.count() << " ns after carrying " << r.carried.count() << " us";
  }
}

TEST(IdlePollTest, ARepeatedEmptyPollSleepsLongerEachTimeUntilTheProgramWorksOrFindsSomething) {
  rt::idle_poll poll;
  rt::steady_time now = std::chrono::steady_clock::now();
  // The first empty poll has nothing before it.
  EXPECT_EQ(poll.step_for_empty(now), microseconds(0));
  poll.answered_empty(now);
  // Asked again 1 us after each answer: a polling-only loop; its steps grow.
  for (const int expected : {20, 40, 80, 160, 320, 640, 1000, 1000}) {
    now += microseconds(1);
    const microseconds step = poll.step_for_empty(now);
    EXPECT_EQ(step, microseconds(expected));
    now += step;
    poll.answered_empty(now);
  }
  // A slow turn of 8 us answers at once; the next tight poll goes on at a millisecond.
  now += microseconds(8);
  EXPECT_EQ(poll.step_for_empty(now), microseconds(0));
  poll.answered_empty(now);
  now += microseconds(1);
  EXPECT_EQ(poll.step_for_empty(now), microseconds(1000));
  poll.answered_empty(now);
  // Two milliseconds of work before the next poll: it answers at once, and the count restarts.
  now += microseconds(2000);
  EXPECT_EQ(poll.step_for_empty(now), microseconds(0));
  poll.answered_empty(now);
  EXPECT_EQ(poll.step_for_empty(now + microseconds(1)), microseconds(20));
  poll.answered_empty(now + microseconds(1));
  // A poll that found something: the next empty one does not sleep.
  poll.found();
  EXPECT_EQ(poll.step_for_empty(now + microseconds(2)), microseconds(0));
}

}  // namespace
