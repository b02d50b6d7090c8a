#include "runtime/host/window/window_loop.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/base/threads.h"
#include "runtime/host/dialog/message_box.h"
#include "runtime/host/frame/latency_probe.h"
#include "runtime/host/port/platform.h"
#include "runtime/host/port/window_requests.h"
#include "runtime/host/present/frame_fit.h"
#include "runtime/host/present/presentation.h"
#include "runtime/os/stop_requests.h"

namespace rt {

namespace {

// The window thread's id. Written once by install_window_seams, before the other threads exist;
// read by the process ender on any thread.
std::thread::id window_thread;
// 1 once the window thread runs its loop, where it sees an end asked for. Writer: the window
// thread (run_window_loop). Reader: the process ender on other threads.
std::atomic<int> window_loop_running{0};
// The exit code asked for by the first end_process, -1 = none. Writer: the process ender on any
// thread (first caller wins). Reader: the window thread, which then ends the process.
std::atomic<int> end_code{-1};
// The loop's next turn should present. Window thread only.
bool redisplay_wanted = false;
// Where the player's window choices go at the end. Writer: start-up (set_window_choice_keeper),
// before the other threads. Reader: keep_players_choices, on the thread that ends the process.
std::atomic<window_choice_keeper> choice_keeper{nullptr};
// 1 once the choices were handed to the keeper: the window thread and a thread ending the process
// around it may both come to the end. Writers and readers: both, through exchange.
std::atomic<int> choices_kept{0};

// The full-screen state and window size the player chose during the run, handed to the keeper
// once (nothing when the player chose neither).
void keep_players_choices() {
  const window_choice_keeper keeper = choice_keeper.load();
  if (keeper == nullptr || choices_kept.exchange(1) != 0) return;
  window_choice choice;
  choice.full_screen_chosen = full_screen_steps.load() > 0;
  const int request = fullscreen_request.load();
  choice.full_screen = (request != -1 ? request : fullscreen_mode.load()) != 0;
  choice.window_scale = chosen_window_scale.load();
  if (choice.full_screen_chosen || choice.window_scale > 0) keeper(choice);
}

// The process ends with `exit_code`, the player's choices kept and the boxes taken down first. On
// the window thread the window goes too; from another thread it is left to the display server,
// which takes down the windows of a client that goes.
[[noreturn]] void end_now(int exit_code, bool on_window_thread) {
  keep_players_choices();
  platform().end_message_boxes();  // a box still open goes with the process
  if (on_window_thread) platform().close_window();
  std::fflush(nullptr);
  os::exit_at_once(exit_code);
}

[[noreturn]] void finish_process(int exit_code) { end_now(exit_code, true); }

[[noreturn]] void end_around_window_thread(int exit_code) { end_now(exit_code, false); }

// The process ender. On the window thread it ends at once; elsewhere it hands the end to the
// window thread and waits for it. A window thread not yet in its loop (still opening the window,
// which can take a second or more) ends nothing in time, and one that does not come within a
// second (held by a modal alert) is not drawing: the process then ends from here.
void end_through_window_thread(int exit_code) {
  if (std::this_thread::get_id() == window_thread) finish_process(exit_code);
  int expected = -1;
  if (!end_code.compare_exchange_strong(expected, exit_code)) return;  // an end is under way
  if (window_loop_running.load() == 0) end_around_window_thread(exit_code);
  platform().wake();
  for (int waited = 0; waited < 1000; waited += 10) sleep_ms(10);
  end_around_window_thread(exit_code);
}

void finish_if_asked() {
  const int code = end_code.load();
  if (code >= 0) finish_process(code);
}

// The scale the desktop asks for, as far as a window of the largest screen fits its usable part.
int chosen_desktop_scale() {
  desktop_metrics desktop;
  if (!platform().read_desktop(desktop)) return 1;
  return window_scale_for_desktop(desktop.asked_scale, desktop.usable_width, desktop.usable_height);
}

}  // namespace

void install_window_seams() {
  window_thread = std::this_thread::get_id();
  start_latency_probe();
  set_message_box_presenter(present_message_box);
  set_process_ender(end_through_window_thread);
}

void set_window_choice_keeper(window_choice_keeper keeper) { choice_keeper.store(keeper); }

bool window_scale_fits_desktop(int scale) {
  if (scale <= 1) return true;
  // Without a display the scale cannot be checked; open_window then says there is none.
  desktop_metrics desktop;
  if (!platform().read_desktop(desktop)) return true;
  const int largest = largest_window_scale(desktop.usable_width, desktop.usable_height);
  if (scale <= largest) return true;
  std::fprintf(stderr,
               "Cannot open the window: --scale %d does not fit the desktop of %d by %d pixels (%d is the largest)\n",
               scale, desktop.usable_width, desktop.usable_height, largest);
  return false;
}

int desktop_largest_window_scale() {
  desktop_metrics desktop;
  if (!platform().read_desktop(desktop)) return 0;
  return largest_window_scale(desktop.usable_width, desktop.usable_height);
}

bool open_window() {
  if (window_scale.load() == 0) window_scale.store(chosen_desktop_scale());
  const int scale = window_scale.load();
  int width = 0, height = 0;
  std::string problem;
  if (!platform().open_window("Untitled", 640 * scale, 400 * scale, width, height, problem)) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return false;
  }
  // The first reshape with the size the window got; the first presentation follows it.
  redisplay_wanted = true;
  window_resized(width, height);
  return true;
}

int run_window_loop() {
  window_loop_running.store(1);
  platform().run_event_loop();
  return 0;
}

bool host_loop_turn() {
  finish_if_asked();
  if (take_raise_request()) platform().raise_window();
  if (take_presentation_request() || presentation_pending()) redisplay_wanted = true;
  if (redisplay_wanted) redisplay_wanted = present_frame();
  return redisplay_wanted;
}

void host_close_requested() { close_request.store(1); }

void host_window_resized(int width, int height) {
  window_resized(width, height);
  redisplay_wanted = true;
}

void host_window_exposed() {
  window_exposed();
  redisplay_wanted = true;
}

}  // namespace rt
