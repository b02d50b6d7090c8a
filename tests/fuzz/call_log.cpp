/*
 * Keeps a ring of recent call texts, the start times of the running call and a short list of the
 * slowest calls. The program thread brackets a call with begin and end, while another thread may
 * poll the atomics and ask for a dump. The lock covers the ring, so begin takes it, and so does a
 * dump made with `locked`.
 */
#include "fuzz/call_log.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fuzz {

namespace {

std::int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void write_text(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

void write_text(int fd, const char* text) { write_text(fd, text, std::strlen(text)); }

std::int64_t clock_ns(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

call_log::call_log(std::uint64_t seed) : seed_(seed) {
  // The clock id names this thread's processor time, so other threads can read it later. Without
  // one the monotonic clock stands in, and processor time becomes elapsed time.
  if (pthread_getcpuclockid(pthread_self(), &program_thread_clock_) != 0) program_thread_clock_ = CLOCK_MONOTONIC;
}

void call_log::begin(std::uint64_t number, const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(entries_mutex_);
    const std::size_t slot = number % kept_calls;
    // Leaves room for the terminator: a text of 300 bytes is cut to 239.
    const std::size_t length = std::min(text.size(), text_bytes - 1);
    std::memcpy(entries_[slot].data(), text.data(), length);
    entries_[slot][length] = '\0';
    numbers_[slot] = number;
    last_number_ = number;
  }
  started_ns_.store(steady_ns());
  started_processor_ns_.store(clock_ns(program_thread_clock_));
  // Stored last, so a thread that sees this number does not pair it with the start times of the
  // call before.
  running_call_.store(number);
}

void call_log::end() {
  const std::chrono::nanoseconds took(steady_ns() - started_ns_.load());
  const std::uint64_t number = running_call_.exchange(0);
  if (slowest_.size() == slowest_kept && took <= slowest_.back().took) return;
  // Finds the first strictly shorter entry, so the list stays longest first and equal times keep
  // their order of arrival.
  const auto place = std::find_if(slowest_.begin(), slowest_.end(), [&](const timed_call& c) { return c.took < took; });
  slowest_.insert(place, timed_call{took, entries_[number % kept_calls].data()});
  if (slowest_.size() > slowest_kept) slowest_.pop_back();
}

std::chrono::nanoseconds call_log::running_for() const {
  return std::chrono::nanoseconds(steady_ns() - started_ns_.load());
}

std::chrono::nanoseconds call_log::running_processor_time() const {
  return std::chrono::nanoseconds(clock_ns(program_thread_clock_) - started_processor_ns_.load());
}

void call_log::dump(int fd, bool locked) {
  if (locked) {
    std::lock_guard<std::mutex> lock(entries_mutex_);
    write_entries(fd);
  } else {
    write_entries(fd);
  }
}

void call_log::write_entries(int fd) const {
  char line[64];
  std::snprintf(line, sizeof line, "runtime_fuzz: seed %llu, last calls:\n", static_cast<unsigned long long>(seed_));
  write_text(fd, line);
  // After 30 calls this is 7, the oldest of the 24 texts still held; after 10 it is 1. With no
  // calls the loop does not run.
  const std::uint64_t first = last_number_ >= kept_calls ? last_number_ - kept_calls + 1 : 1;
  for (std::uint64_t number = first; number <= last_number_; ++number) {
    const std::size_t slot = number % kept_calls;
    std::snprintf(line, sizeof line, "  call %llu: ", static_cast<unsigned long long>(numbers_[slot]));
    write_text(fd, line);
    write_text(fd, entries_[slot].data());
    write_text(fd, "\n");
  }
}

}  // namespace fuzz
