// When the frame thread composes. It passes every frame_pass_ms and composes on every second
// pass, with the lock keys on the others. Once the program has answered a key (it took one and
// waits again), the frame thread composes at once instead of at the next composing pass, which it
// then passes over: the answer reaches the screen without waiting for the pass. Frames stay at
// least frame_interval_ms apart all the same (an answer within that time of the last frame built
// waits for the pass), and the composing passes keep their count, which the text screen's
// blinking follows.
#pragma once

#include <cstdint>

namespace rt {

class frame_schedule {
 public:
  enum class step {
    nothing,
    compose,    // compose a frame (when auto_display is on) and count the composing pass
    lock_keys,  // the lock keys' pass
  };

  // A pass of the frame thread is due.
  step pass();
  // The program answered a key at `now_ms` (a steady clock's milliseconds): compose at once, or
  // nothing (the next composing pass will). `displaying`: auto_display is on.
  step answer(std::uint64_t now_ms, bool displaying);
  // The composition that began at `now_ms` built a frame.
  void frame_built(std::uint64_t now_ms);

 private:
  bool composing_next_ = true;      // the next pass composes (else it is the lock keys')
  bool composition_taken_ = false;  // an answer's composition took the next composing pass's place
  bool any_built_ = false;
  std::uint64_t last_built_ms_ = 0;
};

}  // namespace rt
