#include "runtime/process/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "runtime/base/flags.h"
#include "runtime/graphics/screen_handover.h"

namespace {

// Each case runs in a child process of its own (a death test), so the handlers it installs and
// the signals it raises never reach the test runner.
class StopSignalsDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The child's own answer, by exit code: 7 when the signal only asked for the close, 8 when it did
// nothing. The handler ending the process itself gives 0.
constexpr int asked_for_the_close = 7;
constexpr int did_nothing = 8;

[[noreturn]] void exit_with_close_request() {
  std::_Exit(rt::close_request.load() != 0 ? asked_for_the_close : did_nothing);
}

TEST_F(StopSignalsDeathTest, BeforeTheFrameThreadRunsAStopSignalEndsTheProcessWithCode0) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          rt::frame_loop_started.store(0);
          rt::install_stop_signal_handlers();
          std::raise(signal_number);
          exit_with_close_request();
        },
        ::testing::ExitedWithCode(0), "")
        << "signal " << signal_number;
  }
}

TEST_F(StopSignalsDeathTest, OnceTheFrameThreadRunsAStopSignalAsksItForTheClose) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          rt::frame_loop_started.store(1);
          rt::close_request.store(0);
          rt::install_stop_signal_handlers();
          std::raise(signal_number);
          exit_with_close_request();
        },
        ::testing::ExitedWithCode(asked_for_the_close), "")
        << "signal " << signal_number;
  }
}

TEST_F(StopSignalsDeathTest, SigintIgnoredFromTheStartIsTakenAndSighupStaysIgnored) {
  EXPECT_EXIT(
      {
        std::signal(SIGINT, SIG_IGN);
        rt::frame_loop_started.store(1);
        rt::close_request.store(0);
        rt::install_stop_signal_handlers();
        std::raise(SIGINT);
        exit_with_close_request();
      },
      ::testing::ExitedWithCode(asked_for_the_close), "");
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        rt::frame_loop_started.store(1);
        rt::close_request.store(0);
        rt::install_stop_signal_handlers();
        std::raise(SIGHUP);
        exit_with_close_request();
      },
      ::testing::ExitedWithCode(did_nothing), "");
}

}  // namespace
