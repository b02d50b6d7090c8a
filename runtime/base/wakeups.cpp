#include "runtime/base/wakeups.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "runtime/base/flags.h"
#include "runtime/base/private/word_wait.h"

namespace rt {

namespace {

// Guards the stop flag's hand-over to the threads in wait_for_program_stop; held for a few
// instructions. Both live as long as the process: parked threads still sleep on them while it
// exits, and a condition variable must not be destroyed under its waiters.
std::mutex& stop_mutex = *new std::mutex;
// Signalled when the exit begins.
std::condition_variable& stop_signal = *new std::condition_variable;

// The program thread's wakes, counted; its idle waits sleep on this word. Writers:
// wake_program_thread and begin_program_stop (any thread). Readers: program_wakes (any thread) and
// idle_wait_until (the program thread).
base::word wake_count{0};

// The program's answer to a key, for the frame thread. Writer of answer_coming: the program thread
// (note_answer_coming sets it, its next idle wait clears it). Writers of answer_ready: the program
// thread sets it, the frame thread clears it in sleep_until_answer, whose sleep is on this word.
// Readers: those two.
std::atomic<int> answer_coming{0};
base::word answer_ready{0};

// The program thread goes idle: an answer to a key it took is now on the page.
void hand_over_answer() {
  if (answer_coming.load() == 0) return;
  answer_coming.store(0);
  answer_ready.store(1);
  base::wake_word(answer_ready);
}

}  // namespace

void note_answer_coming() { answer_coming.store(1); }

bool sleep_until_answer(steady_time deadline) {
  for (;;) {
    if (answer_ready.exchange(0) != 0) return true;
    if (!base::wait_on_word_until(answer_ready, 0, deadline)) return answer_ready.exchange(0) != 0;
  }
}

std::uint64_t program_wakes() { return wake_count.load(); }

void wake_program_thread() {
  wake_count.fetch_add(1);
  base::wake_word(wake_count);
}

bool idle_wait_until(steady_time deadline, std::uint64_t seen_wakes) {
  hand_over_answer();
  for (;;) {
    const std::uint32_t now = wake_count.load();
    if (now != static_cast<std::uint32_t>(seen_wakes)) return true;
    if (!base::wait_on_word_until(wake_count, now, deadline)) return wake_count.load() != now;
  }
}

void request_statement_check() {
  check_pending.store(1);
  wake_program_thread();
}

void begin_program_stop() {
  {
    std::lock_guard<std::mutex> lock(stop_mutex);
    stop_program.store(1);
    check_pending.store(1);
  }
  stop_signal.notify_all();
  wake_program_thread();
}

void wait_for_program_stop() {
  std::unique_lock<std::mutex> lock(stop_mutex);
  stop_signal.wait(lock, [] { return stop_program.load() != 0; });
}

}  // namespace rt
