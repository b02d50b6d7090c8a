#include "runtime/host/frame/latency_probe.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rt {

namespace {

enum stage : int { idle = 0, key_arrived = 1, key_taken = 2, frame_built = 3 };

// Writer: start_latency_probe (window thread, before the other threads read it). Readers: all
// the probe's notes.
std::atomic<bool> enabled{false};
// The measurement's stage. Writers: each note moves it on by a compare-and-exchange from the
// stage before it (key_arrived is stored by the window thread at any stage). Readers: the notes.
std::atomic<int> current_stage{idle};
// Writer: note_key_arrival (window thread). Reader: note_frame_shown (window thread).
std::atomic<std::int64_t> arrival_ns{0};
// Writer: note_frame_built (frame thread), before it moves the stage to frame_built. Reader:
// note_frame_shown (window thread), after it saw that stage.
std::atomic<std::uint64_t> answer_frame{0};

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void start_latency_probe() {
  const char* setting = std::getenv("SKELL_KEY_LATENCY");
  enabled.store(setting != nullptr && std::strcmp(setting, "1") == 0);
}

void note_key_arrival() {
  if (!enabled.load()) return;
  arrival_ns.store(now_ns());
  current_stage.store(key_arrived);
}

void note_key_taken() {
  if (!enabled.load()) return;
  int expected = key_arrived;
  current_stage.compare_exchange_strong(expected, key_taken);
}

int latency_probe_stage() { return enabled.load() ? current_stage.load() : idle; }

void note_frame_built(std::uint64_t frame_number, int stage_at_start) {
  if (stage_at_start != key_taken) return;
  answer_frame.store(frame_number);
  int expected = key_taken;
  current_stage.compare_exchange_strong(expected, frame_built);
}

void note_frame_shown(std::uint64_t frame_number) {
  if (!enabled.load() || current_stage.load() != frame_built || frame_number < answer_frame.load()) return;
  int expected = frame_built;
  if (!current_stage.compare_exchange_strong(expected, idle)) return;
  const double ms = static_cast<double>(now_ns() - arrival_ns.load()) / 1e6;
  std::fprintf(stderr, "key-to-screen-ms %.2f\n", ms);
  std::fflush(stderr);
}

}  // namespace rt
