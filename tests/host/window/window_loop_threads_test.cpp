// The process's end through the window thread, on the headless platform: an end asked for on
// another thread is made by the window thread's next turn, which keeps the player's choices, takes
// the boxes down and closes the window before the process goes; and a box answered on the program
// thread has the window raised by the window thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/host/platform/headless/headless_platform.h"
#include "runtime/host/port/platform.h"
#include "runtime/host/present/presentation.h"
#include "runtime/host/window/display_host.h"
#include "runtime/host/window/window_loop.h"
#include "support/runtime_reset.h"

namespace {

namespace headless = rt::headless;

// The window thread, for the observer of the window's close. Written before the other threads
// start; read by the observer.
std::thread::id window_thread_id;

void say_window_closed() {
  const headless::kept_calls calls = headless::kept();
  std::fprintf(stderr, "window closed %s, after %d box ending(s)\n",
               std::this_thread::get_id() == window_thread_id ? "on the window thread" : "elsewhere",
               calls.box_endings);
}

void say_choice_kept(const rt::window_choice& choice) {
  std::fprintf(stderr, "choice kept: full screen %d\n", choice.full_screen ? 1 : 0);
}

// The window thread's set-up as start-up makes it, with the window open on the headless platform.
void open_headless_window() {
  test_support::reset_runtime_flags();
  headless::reset();
  rt::install_platform(&headless::headless_platform());
  rt::window_scale.store(1);
  window_thread_id = std::this_thread::get_id();
  headless::set_window_closed_observer(say_window_closed);
  rt::install_window_seams();
  if (!rt::open_window()) std::abort();
}

// On another thread: waits until the window thread's loop has turned, then asks for the end.
void end_from_another_thread(int exit_code) {
  std::thread([exit_code] {
    while (headless::kept().turns == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    rt::end_process(exit_code);
  }).detach();
}

TEST(WindowLoopDeathTest, AnEndAskedOnAnotherThreadIsMadeByTheWindowThreadsTurn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        open_headless_window();
        rt::set_window_choice_keeper(say_choice_kept);
        rt::step_full_screen();  // the player's choice, kept at the end
        end_from_another_thread(5);
        rt::run_window_loop();
      },
      ::testing::ExitedWithCode(5),
      "choice kept: full screen 1\nwindow closed on the window thread, after 1 box ending");
}

TEST(WindowLoopThreads, ABoxAnsweredOnAnotherThreadHasTheWindowThreadRaiseTheWindow) {
  open_headless_window();
  std::thread program([] { rt::show_message_box("Illegal function call", "Error", rt::message_style::ok); });
  program.join();
  EXPECT_EQ(headless::kept().raises, 0);
  headless::run_turns();
  EXPECT_EQ(headless::kept().raises, 1);
  rt::set_message_box_presenter(nullptr);
  rt::set_process_ender(nullptr);
  rt::install_platform(nullptr);
}

}  // namespace
