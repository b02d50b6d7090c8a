#include "runtime/process/process_threads.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/base/threads.h"
#include "runtime/base/wakeups.h"
#include "runtime/core/journal.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/host/dialog/message_box.h"
#include "runtime/host/frame/compose_frame.h"
#include "runtime/host/frame/frame_schedule.h"
#include "runtime/host/frame/frame_timing.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/process/program_floating_point.h"

namespace rt {

namespace {

// The event thread: serves the program's timed events until the exit. A program cannot register
// timed events (they are not supported), so it sleeps until the exit begins.
void event_thread_body() {
  name_this_thread("event");
  wait_for_program_stop();
  threads_done.fetch_or(2);
}

// The exit may go on once the program thread parked and the event thread ended. A program thread
// held by a message box cannot reach a statement boundary; the process then ends around it.
bool threads_stopped() {
  const int done = threads_done.load();
  if (done == 3) return true;
  return (done & 2) != 0 && program_thread_in_message_box.load() != 0;
}

[[noreturn]] void exit_sequence() {
  begin_program_stop();
  while (!threads_stopped()) sleep_ms(16);
  std::fflush(nullptr);
  end_process(exit_code_ok);
}

std::uint64_t steady_ms() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// One composition of the frame thread, counted as a composing pass.
void compose_counted(frame_schedule& schedule) {
  const std::uint64_t began = steady_ms();
  if (auto_display.load() != 0 && compose_frame()) schedule.frame_built(began);
  frame_counter.fetch_add(1);
}

// The frame thread: a frame about every 32 ms, the lock keys in between, the program's answer to
// a key as soon as it waits again (frame_schedule.h), and the exit.
void frame_thread_body() {
  name_this_thread("frame");
  frame_schedule schedule;
  for (;;) {
    if (close_request.load() != 0) break;
    const steady_time pass_due = std::chrono::steady_clock::now() + std::chrono::milliseconds(frame_pass_ms);
    // An answer wakes the sleep for a composition of its own; the pass stays due when it was.
    while (sleep_until_answer(pass_due)) {
      if (exit_requested.load() != 0) break;
      if (schedule.answer(steady_ms(), auto_display.load() != 0) == frame_schedule::step::compose) {
        compose_counted(schedule);
      }
    }
    if (exit_requested.load() != 0) break;
    switch (schedule.pass()) {
      case frame_schedule::step::compose: compose_counted(schedule); break;
      case frame_schedule::step::lock_keys: lock_key_sync(); break;
      case frame_schedule::step::nothing: break;
    }
  }
  exit_sequence();
}

}  // namespace

void run_program_thread(main_program_fn main_program) {
  name_this_thread("program");
  mark_program_thread();
  bind_journal_to_this_thread();
  prepare_program_thread_floating_point();
  main_program();
  exit_requested.store(1);
  park_program_thread();
}

void start_process_threads(main_program_fn main_program) {
  std::thread(run_program_thread, main_program).detach();
  std::thread(event_thread_body).detach();
  frame_loop_started.store(1);
  std::thread(frame_thread_body).detach();
}

}  // namespace rt
