// read_key: the program thread's side of the key buffer.
#include "runtime/base/errors.h"
#include "runtime/base/idle_poll.h"
#include "runtime/base/threads.h"
#include "runtime/base/wakeups.h"
#include "runtime/core/journal.h"
#include "runtime/core/strings.h"
#include "runtime/host/frame/latency_probe.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/host/input/private/key_ring.h"

namespace rt {

namespace {

// Takes the oldest waiting key. An empty buffer answers at once, after a bare yield, while the
// program works between its polls; a loop that only polls sleeps a growing step first (up to a
// milliseconds), and a key press ends that sleep at once.
bool take_key_paced(key_ring::key_pair& pair) {
  thread_local idle_poll pacing;
  const std::uint64_t seen_wakes = program_wakes();
  if (key_ring::pop(pair)) {
    pacing.found();
    return true;
  }
  const steady_time now = std::chrono::steady_clock::now();
  const microseconds step = pacing.step_for_empty(now);
  if (step > microseconds{0}) {
    idle_wait_until(now + step, seen_wakes);
    if (key_ring::pop(pair)) {
      pacing.found();
      return true;
    }
  } else {
    yield_processor();
  }
  pacing.answered_empty(std::chrono::steady_clock::now());
  return false;
}

// The key the program gets: the oldest waiting one, as the journal records it; or, in a replay,
// the recorded one (the player's keys never enter the buffer then: key_pressed drops them).
bool take_key(key_ring::key_pair& pair) {
  if (journal_replaying()) {
    const journal_key_read key = journal_key({});
    pair = {key.character, key.scan};
    return key.taken;
  }
  const bool taken = take_key_paced(pair);
  journal_key({taken, pair.character, pair.scan});
  if (taken) {
    note_key_taken();
    note_answer_coming();  // the frame thread shows the answer as soon as the program waits again
  }
  return taken;
}

}  // namespace

string_desc* read_key() {
  if (error_pending()) return string_new(0, true);  // the buffer stays untouched
  key_ring::key_pair pair{};
  if (!take_key(pair)) return string_new(0, true);
  // A character, or character 0 with no scan code, is one character; an extended key is
  // character 0 followed by its code.
  if (pair.character != 0 || pair.scan == 0) {
    string_desc* key = string_new(1, true);
    key->data[0] = pair.character;
    return key;
  }
  string_desc* key = string_new(2, true);
  key->data[0] = 0;
  key->data[1] = pair.scan;
  return key;
}

}  // namespace rt
