// Key values and the table that turns a key, with the modifiers held, into the character code
// and scan code that go into the keyboard buffer.
//
// A key value is what the window layer hands to key_pressed and key_released:
//   1..255          a character code, letters already in the right case
//   256..65535      an extended key: its extended code times 256 (up arrow 0x4800)
//   100000 + n      the system keys below (Pause, the lock keys, Shift, Ctrl, Alt, Break, and
//                   the screenshot keys, which the window layer keeps from the keyboard)
//   100256..100271  keypad keys with Num Lock on; 200000..200010 keypad keys with Num Lock off
//   200011..200013  states kept among the held keys, and the stand-in for character code 0
#pragma once

#include <array>
#include <cstdint>

namespace rt {

inline constexpr std::int32_t key_pause = 100019;
inline constexpr std::int32_t key_num_lock = 100300;
inline constexpr std::int32_t key_caps_lock = 100301;
inline constexpr std::int32_t key_scroll_lock = 100302;
inline constexpr std::int32_t key_right_shift = 100303;
inline constexpr std::int32_t key_left_shift = 100304;
inline constexpr std::int32_t key_right_ctrl = 100305;
inline constexpr std::int32_t key_left_ctrl = 100306;
inline constexpr std::int32_t key_right_alt = 100307;
inline constexpr std::int32_t key_left_alt = 100308;
inline constexpr std::int32_t key_break = 100318;
// Print Screen, or Shift+F12: no key of the keyboard buffer (system_keys.h).
inline constexpr std::int32_t key_screenshot = 100320;

// Keypad keys, in the order 0..9, '.', '/', '*', '-', '+', Enter. With Num Lock on all sixteen
// have a value; with Num Lock off only 0..9 and '.' do.
inline constexpr std::int32_t keypad_num_lock_first = 100256;
inline constexpr std::int32_t keypad_num_lock_last = 100271;
inline constexpr std::int32_t keypad_first = 200000;
inline constexpr std::int32_t keypad_last = 200010;

// States kept in the held keys as if they were keys.
inline constexpr std::int32_t state_scroll_lock_on = 200011;
inline constexpr std::int32_t state_insert_on = 200012;
// Character code 0 as a key value (0 itself means "no key").
inline constexpr std::int32_t key_character_zero = 200013;

// The value of an extended key from its extended code.
constexpr std::int32_t extended_key(int extended_code) { return extended_code * 256; }

inline constexpr std::int32_t key_f1 = extended_key(59);  // F2..F10 follow in steps of 256
inline constexpr std::int32_t key_f11 = extended_key(133);
inline constexpr std::int32_t key_f12 = extended_key(134);
inline constexpr std::int32_t key_home = extended_key(71);
inline constexpr std::int32_t key_up = extended_key(72);
inline constexpr std::int32_t key_page_up = extended_key(73);
inline constexpr std::int32_t key_left = extended_key(75);
inline constexpr std::int32_t key_right = extended_key(77);
inline constexpr std::int32_t key_end = extended_key(79);
inline constexpr std::int32_t key_down = extended_key(80);
inline constexpr std::int32_t key_page_down = extended_key(81);
inline constexpr std::int32_t key_insert = extended_key(82);
inline constexpr std::int32_t key_delete = extended_key(83);

// key_table: 528 rows of ten columns.
//   rows 0..255    character keys, indexed by character code
//   rows 256..511  extended keys, indexed by 256 + extended code
//   rows 512..527  keypad keys, indexed by 512 + keypad key (order as above)
// A code in columns 2..6 and 9 below 256 is a character code (buffered with the row's scan
// code); a code with a non-zero second byte stands for character 0 followed by code >> 8;
// 0 buffers nothing.
inline constexpr int key_table_rows = 528;
inline constexpr int key_table_columns = 10;
inline constexpr int first_extended_row = 256;
inline constexpr int first_keypad_row = 512;

inline constexpr int key_column_value = 0;  // the row's key value
inline constexpr int key_column_scan = 1;   // scan code; 0 on character rows with no key
inline constexpr int key_column_plain = 2;  // no modifier held
inline constexpr int key_column_shift = 3;
inline constexpr int key_column_ctrl = 4;
inline constexpr int key_column_alt = 5;
inline constexpr int key_column_num_lock = 6;        // keypad rows, Num Lock on
inline constexpr int key_column_num_lock_shift = 9;  // keypad rows, Num Lock on and Shift
// Columns 7 and 8 are always 0.

using key_table_row = std::array<std::int32_t, key_table_columns>;

extern const std::array<key_table_row, key_table_rows> key_table;

}  // namespace rt
