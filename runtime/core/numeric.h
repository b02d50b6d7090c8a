// The numeric helpers the program code calls on every line: float-to-integer conversion, the
// array subscript check, the pseudo-random-number generator and the seconds timer.
//
// All of them run on the program thread. Conversions round to nearest with halves to even.
#pragma once

#include <cstdint>

#include "runtime/core/extended_float.h"

namespace rt {

// Nearest integer, halves to even. A value above 9,223,372,036,854,775,807 is reduced by 2^63,
// rounded, and gets the top bit set, so that the result read as unsigned is right. A value that
// fits neither reading (or is not a number) gives 0x8000000000000000, the integer indefinite.
std::int64_t round_to_int(long double value);
// The same for the software extended format, from its bits: where long double is not that format
// (a 128-bit software type), the conversion and its rounding cost far more than the rounding alone.
std::int64_t round_to_int(extended_float value);

// The same rounding into a signed 64-bit integer, without the unsigned reading.
std::int64_t round_to_int64(long double value);

// The same rounding into a signed 32-bit integer; out of range (or not a number) gives
// -2,147,483,648, the integer indefinite.
std::int32_t round_to_int32(float value);
std::int32_t round_to_int32(double value);

// The offset of an array element: `offset` (index - lower bound) when it is below `count`, both
// read as unsigned, so an index below the lower bound fails too. Otherwise error 9 and 0.
std::uint32_t check_index(std::uint32_t offset, std::uint32_t count);

// The next pseudo-random number in [0, 1). Without a value (given false) the value is 1. A value
// of 0 repeats the previous number; a negative value reseeds from its bit pattern first.
float random_single(float value = 1.0f, bool given = false);

// Reseeding. Kind 1: from `value`. Kind 3: the restarting form, from `value` and the initial
// seed. Any other kind asks for the seed through the installed seed input.
inline constexpr int randomize_from_value = 1;
inline constexpr int randomize_restart = 3;
void randomize_seed(double value, int kind);

// The keyboard input statement behind the seed prompt of randomize_seed: shows `prompt`, reads a
// 16-bit integer and returns true with it, or false when none could be read (nothing changes).
// Without one installed the prompting form raises error 73 ("Feature unavailable").
using seed_input = bool (*)(const char* prompt, std::int16_t& value);
void set_seed_input(seed_input input);

// The text the prompting form of randomize_seed shows.
inline constexpr const char* seed_prompt = "Random-number seed (-32768 to 32767)? ";

// The generator's state, for tests and for saving it: the seed (low 24 bits count).
std::uint32_t random_seed();
void set_random_seed(std::uint32_t seed);
inline constexpr std::uint32_t initial_random_seed = 327680;

// Seconds since midnight in steps of 1/18.2 second, as a single. A loop that does nothing but
// poll it sleeps until the next step instead of spinning (idle_poll.h); it still sees each new
// value at the millisecond the value changes.
float timer_seconds();
// Seconds since midnight in multiples of `accuracy`; an accuracy of 0 or less is error 5 and 0.
double timer_seconds(double accuracy);

// The first ms_clock reading after `reading` at which the timer counting steps_per_second steps
// a second shows another step, looking at most limit_ms ahead (reading + limit_ms if none).
std::uint64_t next_timer_change(std::uint64_t reading, long double steps_per_second, std::uint64_t limit_ms);

}  // namespace rt
