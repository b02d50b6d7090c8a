#include "runtime/base/wakeups.h"

#include <condition_variable>
#include <mutex>

#include "runtime/base/flags.h"

namespace rt {

namespace {

// Guards the wake count and the stop flag's hand-over to sleepers; held for a few instructions.
// Both live as long as the process: parked threads still sleep on them while it exits, and a
// condition variable must not be destroyed under its waiters.
std::mutex& wake_mutex = *new std::mutex;
// Signalled on every program wake and when the exit begins.
std::condition_variable& wake_signal = *new std::condition_variable;
// Writer: wake_program_thread and begin_program_stop (any thread), under wake_mutex. Readers:
// program_wakes (any thread) and the sleepers' predicates (under wake_mutex).
std::atomic<std::uint64_t> wake_count{0};

// The program's answer to a key, for the frame thread. Writer of answer_coming: the program thread
// (note_answer_coming sets it, its next idle wait clears it). Writers of answer_ready: the
// program thread sets it under answer_mutex, the frame thread clears it in sleep_until_answer.
// Readers: those two, answer_ready under answer_mutex in the frame thread's wait.
std::atomic<int> answer_coming{0};
std::atomic<int> answer_ready{0};
std::mutex& answer_mutex = *new std::mutex;
std::condition_variable& answer_signal = *new std::condition_variable;

// The program thread goes idle: an answer to a key it took is now on the page.
void hand_over_answer() {
  if (answer_coming.load() == 0) return;
  answer_coming.store(0);
  {
    std::lock_guard<std::mutex> lock(answer_mutex);
    answer_ready.store(1);
  }
  answer_signal.notify_one();
}

}  // namespace

void note_answer_coming() { answer_coming.store(1); }

bool sleep_until_answer(steady_time deadline) {
  std::unique_lock<std::mutex> lock(answer_mutex);
  if (!answer_signal.wait_until(lock, deadline, [] { return answer_ready.load() != 0; })) return false;
  answer_ready.store(0);
  return true;
}

std::uint64_t program_wakes() { return wake_count.load(); }

void wake_program_thread() {
  {
    std::lock_guard<std::mutex> lock(wake_mutex);
    wake_count.fetch_add(1);
  }
  wake_signal.notify_all();
}

bool idle_wait_until(steady_time deadline, std::uint64_t seen_wakes) {
  hand_over_answer();
  std::unique_lock<std::mutex> lock(wake_mutex);
  return wake_signal.wait_until(lock, deadline, [&] { return wake_count.load() != seen_wakes; });
}

void request_statement_check() {
  check_pending.store(1);
  wake_program_thread();
}

void begin_program_stop() {
  {
    std::lock_guard<std::mutex> lock(wake_mutex);
    stop_program.store(1);
    check_pending.store(1);
    wake_count.fetch_add(1);
  }
  wake_signal.notify_all();
}

void wait_for_program_stop() {
  std::unique_lock<std::mutex> lock(wake_mutex);
  wake_signal.wait(lock, [] { return stop_program.load() != 0; });
}

}  // namespace rt
