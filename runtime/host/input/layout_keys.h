// What the keys of a US keyboard layout give with the modifiers held, for the platforms to turn
// their key events into key values (key_table.h): one rule for every platform, so that a key
// gives the program the same value whichever platform reports it.
#pragma once

#include <cstdint>

namespace rt {

// The value of a character key from the character it gives unshifted (32..126, or a Latin-1
// character 128..255 of another layout): letters take their case from Shift and Caps Lock, and
// under Ctrl from Shift alone; the other characters of a US layout their shifted symbol with
// Shift ('1' '!', '[' '{', ...). 0 for a character outside those ranges.
std::int32_t character_key_value(int character, bool shift, bool ctrl, bool caps_lock);

// The keypad's keys in the order 0..9, '.', '/', '*', '-', '+', Enter.
inline constexpr int keypad_key_period = 10;
inline constexpr int keypad_key_divide = 11;
inline constexpr int keypad_key_multiply = 12;
inline constexpr int keypad_key_minus = 13;
inline constexpr int keypad_key_plus = 14;
inline constexpr int keypad_key_enter = 15;

// The value of keypad key `key` (order above): its digit or '.' when `digits` (Num Lock on, or
// off with Shift held), its editing key otherwise (7 Home, 8 up, 0 Insert, '.' Delete, 5 none);
// the operators and Enter always their character.
std::int32_t keypad_key_value(int key, bool digits);

}  // namespace rt
