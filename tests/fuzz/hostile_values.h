// The values the run-time fuzz harness passes: a seeded generator that mixes ordinary values with
// the hostile ones a program can hand the run-time (NaN, infinities, +-1e38, +-2^31, negative
// sizes, the edges of every integer type). The same seed gives the same values on every machine.
#pragma once

#include <cstdint>
#include <string>

namespace fuzz {

class hostile_values {
 public:
  explicit hostile_values(std::uint64_t seed) : state_(seed) {}

  // The next raw 64 bits (splitmix64).
  std::uint64_t next();
  // An integer in [low, high], both included.
  std::int64_t between(std::int64_t low, std::int64_t high);
  // True with probability `percent` / 100.
  bool chance(int percent);

  // A 32-bit integer: ordinary values near the screen's sizes most of the time, else an edge.
  std::int32_t any_int();
  // A small integer in [low, high] most of the time, else any_int.
  std::int32_t mostly(std::int32_t low, std::int32_t high);
  // A coordinate or size: near the screen most of the time, else huge, negative or not a number.
  double any_double();
  float any_float() { return static_cast<float>(any_double()); }
  // An angle: inside 0..2 pi or its negative most of the time, else hostile.
  double any_angle();
  // A colour: a palette index, a 32-bit colour or an edge value.
  std::uint32_t any_color();
  // A `given` mask of `bits` bits, all values equally likely.
  int mask(int bits) { return static_cast<int>(between(0, (1 << bits) - 1)); }
  // A screen mode number, valid or not.
  int any_mode();
  // Bytes for a string: printable text, control characters (byte 7 left out when `no_bell`),
  // zero bytes and high bytes, 0 to `max_length` of them.
  std::string any_bytes(int max_length, bool no_bell);

 private:
  std::uint64_t state_;
};

}  // namespace fuzz
