// When a poll that found nothing sleeps before it answers: the decision table and the pacing of
// a sequence of empty polls.
#include "runtime/base/idle_poll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

TEST(IdlePollTest, TheDecisionFollowsTheGapTheRunSoFarAndTheLimit) {
  struct row {
    microseconds longest;
    nanoseconds gap;
    rt::idle_state run;
    microseconds sleep;
    rt::idle_state next;
  };
  const microseconds by_default = rt::longest_idle_step;
  const microseconds longer(8000);
  const row rows[] = {
      // Tight polls (at most 5 us apart) are counted; the third in a row sleeps the first step.
      {by_default, nanoseconds(0), {0, microseconds(0)}, microseconds(0), {1, microseconds(0)}},
      {by_default, nanoseconds(5000), {1, microseconds(0)}, microseconds(0), {2, microseconds(0)}},
      {by_default, nanoseconds(300), {2, microseconds(0)}, microseconds(20), {3, microseconds(20)}},
      // Then each sleep doubles, up to two milliseconds.
      {by_default, nanoseconds(300), {3, microseconds(20)}, microseconds(40), {4, microseconds(40)}},
      {by_default, nanoseconds(300), {8, microseconds(640)}, microseconds(1280), {9, microseconds(1280)}},
      {by_default, nanoseconds(300), {9, microseconds(1280)}, microseconds(2000), {10, microseconds(2000)}},
      {by_default, nanoseconds(300), {10, microseconds(2000)}, microseconds(2000), {11, microseconds(2000)}},
      // A new run of tight polls after a slow turn goes on from the last sleep once it sleeps.
      {by_default, nanoseconds(300), {2, microseconds(2000)}, microseconds(2000), {3, microseconds(2000)}},
      // One slow turn of the loop: no sleep, the count starts again, the last sleep is kept.
      {by_default, nanoseconds(5001), {5, microseconds(320)}, microseconds(0), {0, microseconds(320)}},
      {by_default, microseconds(2000), {9, microseconds(2000)}, microseconds(0), {0, microseconds(2000)}},
      // The program worked for over two milliseconds, or the clock went back: start afresh.
      {by_default, microseconds(2001), {9, microseconds(2000)}, microseconds(0), {0, microseconds(0)}},
      {by_default, std::chrono::seconds(3), {4, microseconds(320)}, microseconds(0), {0, microseconds(0)}},
      {by_default, nanoseconds(-1), {4, microseconds(640)}, microseconds(0), {0, microseconds(0)}},
      // Under a longer limit the doubling goes on past two milliseconds and stops at the limit.
      {longer, nanoseconds(300), {9, microseconds(1280)}, microseconds(2560), {10, microseconds(2560)}},
      {longer, nanoseconds(300), {11, microseconds(5120)}, microseconds(8000), {12, microseconds(8000)}},
      {longer, nanoseconds(300), {12, microseconds(8000)}, microseconds(8000), {13, microseconds(8000)}},
      // And three milliseconds between polls is one slow turn, not work; work is over the limit.
      {longer, microseconds(3000), {12, microseconds(8000)}, microseconds(0), {0, microseconds(8000)}},
      {longer, microseconds(8000), {12, microseconds(8000)}, microseconds(0), {0, microseconds(8000)}},
      {longer, microseconds(8001), {12, microseconds(8000)}, microseconds(0), {0, microseconds(0)}},
  };
  for (const row& r : rows) {
    const rt::idle_decision decision = rt::decide_idle(r.gap, r.run, r.longest);
    const auto where = [&] {
      return std::to_string(r.gap.count()) + " ns after " + std::to_string(r.run.tight_polls) + " tight polls, limit " +
             std::to_string(r.longest.count()) + " us";
    };
    EXPECT_EQ(decision.sleep, r.sleep) << where();
    EXPECT_EQ(decision.next, r.next) << where();
  }
}

// The process's limit, as a platform sets it, for the length of a test.
class process_idle_limit {
 public:
  explicit process_idle_limit(microseconds step) { rt::set_longest_idle_step(step); }
  ~process_idle_limit() { rt::set_longest_idle_step(rt::longest_idle_step); }
};

TEST(IdlePollTest, APollSleepsUpToTheLimitThePlatformSet) {
  const auto steps_of_a_run = [] {
    rt::idle_poll poll;
    rt::steady_time now = std::chrono::steady_clock::now();
    std::vector<long> steps;
    for (int i = 0; i < 14; ++i) {
      now += microseconds(1);
      const microseconds step = poll.step_for_empty(now);
      now += step;
      poll.answered_empty(now);
      steps.push_back(static_cast<long>(step.count()));
    }
    return steps;
  };
  const std::vector<long> by_default{0, 0, 0, 20, 40, 80, 160, 320, 640, 1280, 2000, 2000, 2000, 2000};
  EXPECT_EQ(steps_of_a_run(), by_default);
  {
    const process_idle_limit longer(microseconds(8000));
    EXPECT_EQ(steps_of_a_run(), (std::vector<long>{0, 0, 0, 20, 40, 80, 160, 320, 640, 1280, 2560, 5120, 8000, 8000}));
  }
  {
    const process_idle_limit too_short(microseconds(0));
    EXPECT_EQ(steps_of_a_run(), (std::vector<long>{0, 0, 0, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20}));
  }
  EXPECT_EQ(steps_of_a_run(), by_default);
}

TEST(IdlePollTest, OnlyARunOfEmptyPollsSleepsAndItsStepsGrowUntilTheProgramWorksOrFindsSomething) {
  rt::idle_poll poll;
  rt::steady_time now = std::chrono::steady_clock::now();
  const auto poll_after = [&](microseconds gap) {
    now += gap;
    const microseconds step = poll.step_for_empty(now);
    now += step;
    poll.answered_empty(now);
    return step.count();
  };
  // The first empty poll has nothing before it; two more back to back still answer at once.
  EXPECT_EQ(poll_after(microseconds(0)), 0);
  EXPECT_EQ(poll_after(microseconds(1)), 0);
  EXPECT_EQ(poll_after(microseconds(1)), 0);
  // From then on a polling-only loop sleeps, longer each time.
  for (const int expected : {20, 40, 80, 160, 320, 640, 1280, 2000, 2000}) {
    EXPECT_EQ(poll_after(microseconds(1)), expected);
  }
  // A slow turn of 8 us answers at once; from the third tight poll after it the loop sleeps two
  // milliseconds again.
  EXPECT_EQ(poll_after(microseconds(8)), 0);
  EXPECT_EQ(poll_after(microseconds(1)), 0);
  EXPECT_EQ(poll_after(microseconds(1)), 0);
  EXPECT_EQ(poll_after(microseconds(1)), 2000);
  // Three milliseconds of work before the next poll: the run starts afresh.
  EXPECT_EQ(poll_after(microseconds(3000)), 0);
  EXPECT_EQ(poll_after(microseconds(1)), 0);
  EXPECT_EQ(poll_after(microseconds(1)), 0);
  EXPECT_EQ(poll_after(microseconds(1)), 20);
  // A poll that found something: the next empty ones start a new run.
  poll.found();
  EXPECT_EQ(poll_after(microseconds(1)), 0);
  EXPECT_EQ(poll_after(microseconds(1)), 0);
  EXPECT_EQ(poll_after(microseconds(1)), 0);
  EXPECT_EQ(poll_after(microseconds(1)), 20);
}

}  // namespace
