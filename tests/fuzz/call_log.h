// What the fuzz harness is calling: the running call and when it began (for the watchdog), the
// last calls made (printed when the harness fails, so that a finding can be replayed) and the
// slowest call so far.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace fuzz {

class call_log {
 public:
  static constexpr int kept_calls = 24;
  static constexpr std::size_t text_bytes = 240;

  // Made on the program thread, whose processor time the log then reads.
  explicit call_log(std::uint64_t seed);

  // Program thread: call `number` (counting from 1) with its text as "name(arguments)" begins.
  void begin(std::uint64_t number, const std::string& text);
  // Program thread: the running call returned. Notes it as the slowest when it is.
  void end();

  // The call running now, 0 when none, and for how long: on the wall clock, and in processor time
  // of the program thread (the watchdog's view; any thread).
  std::uint64_t running_call() const { return running_call_.load(); }
  std::chrono::nanoseconds running_for() const;
  std::chrono::nanoseconds running_processor_time() const;

  // Writes the seed and the last calls, oldest first, to `fd` with plain write(2), so that a
  // dying process can call it. `locked`: take the log's lock first (a thread other than the
  // program thread, while the program thread may still be running).
  void dump(int fd, bool locked);

  std::uint64_t seed() const { return seed_; }
  // The slowest calls so far, slowest first (at most slowest_kept of them).
  static constexpr std::size_t slowest_kept = 5;
  struct timed_call {
    std::chrono::nanoseconds took;
    std::string text;
  };
  const std::vector<timed_call>& slowest() const { return slowest_; }

 private:
  using text_entry = std::array<char, text_bytes>;

  void write_entries(int fd) const;

  const std::uint64_t seed_;
  std::mutex entries_mutex_;  // guards entries_ and last_number_ against a dump from the watchdog
  std::array<text_entry, kept_calls> entries_{};
  std::array<std::uint64_t, kept_calls> numbers_{};
  std::uint64_t last_number_ = 0;
  // The running call's number, 0 between calls, and its start on the steady clock in ns.
  // Writer: the program thread (begin, end). Reader: the watchdog thread.
  std::atomic<std::uint64_t> running_call_{0};
  std::atomic<std::int64_t> started_ns_{0};
  std::atomic<std::int64_t> started_processor_ns_{0};
  clockid_t program_thread_clock_{};  // set once by the constructor
  // Program thread only.
  std::vector<timed_call> slowest_;
};

}  // namespace fuzz
