// When the frame thread composes: every second pass, and at once for the program's answer to a key
// in place of the next composing pass, never two frames closer than the frame interval.
#include "runtime/host/frame/frame_schedule.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/host/frame/frame_timing.h"

namespace {

using step = rt::frame_schedule::step;

TEST(FrameSchedule, PassesComposeAndTakeTheLockKeysInTurn) {
  rt::frame_schedule schedule;
  const std::vector<step> want = {step::compose, step::lock_keys, step::compose, step::lock_keys, step::compose};
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(schedule.pass(), want[i]) << "pass " << i;
}

TEST(FrameSchedule, AnAnswerComposesAtOnceUnlessAFrameIsTooRecentOrOffScreen) {
  const struct {
    const char* what;
    bool built_before;
    std::uint64_t since_built_ms;
    bool displaying;
    step want;
  } cases[] = {
      {"no frame built yet", false, 0, true, step::compose},
      {"the last frame long ago", true, 500, true, step::compose},
      {"the last frame a frame interval ago", true, rt::frame_interval_ms, true, step::compose},
      {"the last frame just before", true, rt::frame_interval_ms - 1, true, step::nothing},
      {"the last frame in the same millisecond", true, 0, true, step::nothing},
      {"frames not displayed", false, 0, false, step::nothing},
  };
  for (const auto& c : cases) {
    rt::frame_schedule schedule;
    const std::uint64_t built_at = 1000;
    if (c.built_before) schedule.frame_built(built_at);
    EXPECT_EQ(schedule.answer(built_at + c.since_built_ms, c.displaying), c.want) << c.what;
  }
}

TEST(FrameSchedule, AnAnswersCompositionTakesThePlaceOfTheNextComposingPass) {
  rt::frame_schedule schedule;
  ASSERT_EQ(schedule.pass(), step::compose);
  EXPECT_EQ(schedule.answer(100, true), step::compose);
  EXPECT_EQ(schedule.answer(101, true), step::nothing) << "one answer per composing pass";
  EXPECT_EQ(schedule.pass(), step::lock_keys);
  EXPECT_EQ(schedule.pass(), step::nothing) << "the composing pass was taken";
  EXPECT_EQ(schedule.pass(), step::lock_keys);
  EXPECT_EQ(schedule.pass(), step::compose);
  EXPECT_EQ(schedule.answer(200, true), step::compose) << "the next composing pass may be taken again";
}

// A frame thread played through ten seconds: a pass every frame_pass_ms, answers at random moments,
// and a frame built by about half the compositions. Frames stay a frame interval apart, and the
// compositions counted never fall behind the composing passes' own count, nor run ahead of it by
// more than the one an answer brought forward.
TEST(FrameSchedule, FramesStayAFrameIntervalApartAndTheCountKeepsToThePasses) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    rt::frame_schedule schedule;
    std::vector<std::uint64_t> built;
    std::uint64_t counted = 0;
    const auto compose = [&](std::uint64_t now) {
      ++counted;
      if (random() % 2 == 0) {
        schedule.frame_built(now);
        built.push_back(now);
      }
    };
    int passes = 0;
    for (std::uint64_t now = 0; now < 10000; ++now) {
      if (random() % 20 == 0 && schedule.answer(now, true) == step::compose) compose(now);
      if (now % rt::frame_pass_ms == rt::frame_pass_ms - 1) {
        ++passes;
        if (schedule.pass() == step::compose) compose(now);
        const std::uint64_t composing_passes = (static_cast<std::uint64_t>(passes) + 1) / 2;
        ASSERT_LE(composing_passes, counted) << "at " << now;
        ASSERT_LE(counted, composing_passes + 1) << "at " << now;
      }
    }
    for (std::size_t i = 1; i < built.size(); ++i) {
      ASSERT_GE(built[i] - built[i - 1], rt::frame_interval_ms) << "frames at " << built[i - 1] << " and " << built[i];
    }
    EXPECT_GT(built.size(), 100u);
  }
}

}  // namespace
