#include "runtime/host/input/key_table.h"

namespace rt {

namespace {

// The codes of the table follow the PC BIOS keyboard interface of a US keyboard: character
// keys give their character with or without Shift, the control character under Ctrl where one
// exists, and under Alt the extended code of the key; extended keys give an extended code for
// each modifier.

constexpr std::int32_t none = 0;

// Character 0 followed by `code`.
constexpr std::int32_t zero_then(int code) { return code << 8; }

struct character_key {
  int scan;
  int plain;    // the character without Shift
  int shifted;  // the character with Shift (its own row)
  std::int32_t ctrl;
  std::int32_t alt;
};

// The keys with a character, other than the letters.
constexpr character_key character_keys[] = {
    {1, 27, 27, 27, none},  // Escape
    {2, '1', '!', none, zero_then(120)},
    {3, '2', '@', zero_then(3), zero_then(121)},
    {4, '3', '#', none, zero_then(122)},
    {5, '4', '$', none, zero_then(123)},
    {6, '5', '%', none, zero_then(124)},
    {7, '6', '^', 30, zero_then(125)},
    {8, '7', '&', none, zero_then(126)},
    {9, '8', '*', none, zero_then(127)},
    {10, '9', '(', none, zero_then(128)},
    {11, '0', ')', none, zero_then(129)},
    {12, '-', '_', 31, zero_then(130)},
    {13, '=', '+', none, zero_then(131)},
    {14, 8, 8, 127, zero_then(14)},  // Backspace
    {26, '[', '{', 27, zero_then(26)},
    {27, ']', '}', 29, zero_then(27)},
    {28, 13, 13, 10, none},  // Enter
    {39, ';', ':', none, zero_then(39)},
    {40, '\'', '"', none, zero_then(40)},
    {41, '`', '~', none, zero_then(41)},
    {43, '\\', '|', 28, zero_then(43)},
    {51, ',', '<', none, zero_then(51)},
    {52, '.', '>', none, zero_then(52)},
    {53, '/', '?', none, zero_then(53)},
    {57, ' ', ' ', 32, none},  // Space
};

// The three letter rows of the keyboard and the scan code of each row's first key.
struct letter_row {
  const char* letters;
  int first_scan;
};
constexpr letter_row letter_rows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};

struct extended_key_codes {
  int code;  // extended code of the key alone; also its row and its value / 256
  int scan;
  int shift;
  int ctrl;
  int alt;  // 0: nothing
};

constexpr extended_key_codes extended_keys[] = {
    {133, 87, 133, 137, 139},  // F11
    {134, 88, 134, 138, 140},  // F12
    {71, 71, 71, 119, 151},    // Home
    {72, 72, 72, 141, 152},    // Up
    {73, 73, 73, 132, 153},    // Page Up
    {75, 75, 75, 115, 155},    // Left
    {76, 76, 76, 143, 0},      // the keypad's middle key (5 without Num Lock)
    {77, 77, 77, 116, 157},    // Right
    {79, 79, 79, 117, 159},    // End
    {80, 80, 80, 145, 160},    // Down
    {81, 81, 81, 118, 161},    // Page Down
    {82, 82, 82, 146, 162},    // Insert
    {83, 83, 83, 147, 163},    // Delete
};

struct keypad_key {
  int scan;
  std::int32_t plain, shift, ctrl, alt;  // Num Lock off
  std::int32_t num_lock, num_lock_shift;
};

// Keypad 0..9 and '.' act as the editing keys without Num Lock and give digits with it (Shift
// inverts this); the operators and Enter give their characters either way.
constexpr keypad_key keypad_keys[16] = {
    {82, zero_then(82), '0', zero_then(146), none, '0', zero_then(82)},
    {79, zero_then(79), '1', zero_then(117), none, '1', zero_then(79)},
    {80, zero_then(80), '2', zero_then(145), none, '2', zero_then(80)},
    {81, zero_then(81), '3', zero_then(118), none, '3', zero_then(81)},
    {75, zero_then(75), '4', zero_then(115), none, '4', zero_then(75)},
    {76, zero_then(76), '5', zero_then(143), none, '5', zero_then(76)},
    {77, zero_then(77), '6', zero_then(116), none, '6', zero_then(77)},
    {71, zero_then(71), '7', zero_then(119), none, '7', zero_then(71)},
    {72, zero_then(72), '8', zero_then(141), none, '8', zero_then(72)},
    {73, zero_then(73), '9', zero_then(132), none, '9', zero_then(73)},
    {83, zero_then(83), '.', zero_then(147), none, '.', zero_then(83)},
    {53, '/', '/', zero_then(149), zero_then(164), '/', '/'},
    {55, '*', '*', zero_then(150), zero_then(55), '*', '*'},
    {74, '-', '-', zero_then(142), zero_then(74), '-', '-'},
    {78, '+', '+', zero_then(144), zero_then(78), '+', '+'},
    {28, 13, 13, 10, zero_then(166), 13, 13},
};

constexpr void set_character_row(std::array<key_table_row, key_table_rows>& table, int character, int scan,
                                 std::int32_t plain, std::int32_t shift, std::int32_t ctrl, std::int32_t alt) {
  key_table_row& row = table[character];
  row[key_column_scan] = scan;
  row[key_column_plain] = plain;
  row[key_column_shift] = shift;
  row[key_column_ctrl] = ctrl;
  row[key_column_alt] = alt;
}

constexpr std::array<key_table_row, key_table_rows> build_key_table() {
  std::array<key_table_row, key_table_rows> table{};

  // Every row names its key value, whether or not it translates anything.
  for (int character = 0; character < 256; ++character) table[character][key_column_value] = character;
  for (int code = 0; code < 256; ++code) {
    table[first_extended_row + code][key_column_value] = extended_key(code);
  }
  for (int keypad = 0; keypad < 16; ++keypad) {
    table[first_keypad_row + keypad][key_column_value] = keypad_num_lock_first + keypad;
  }

  for (const character_key& key : character_keys) {
    set_character_row(table, key.plain, key.scan, key.plain, key.plain, key.ctrl, key.alt);
    if (key.shifted != key.plain) {
      set_character_row(table, key.shifted, key.scan, key.shifted, key.shifted, key.ctrl, key.alt);
    }
  }
  // Tab: Shift+Tab is the extended code 15 (back tab).
  set_character_row(table, 9, 15, 9, zero_then(15), zero_then(148), none);

  for (const letter_row& letters : letter_rows) {
    for (int i = 0; letters.letters[i] != 0; ++i) {
      const int lower = letters.letters[i];
      const int upper = lower - 32;
      const int scan = letters.first_scan + i;
      const int control = lower - 96;  // Ctrl+A = 1 ... Ctrl+Z = 26
      set_character_row(table, lower, scan, lower, lower, control, zero_then(scan));
      set_character_row(table, upper, scan, upper, upper, control, zero_then(scan));
    }
  }

  for (int f = 0; f < 10; ++f) {
    key_table_row& row = table[first_extended_row + 59 + f];
    row[key_column_scan] = 59 + f;
    row[key_column_plain] = zero_then(59 + f);
    row[key_column_shift] = zero_then(84 + f);
    row[key_column_ctrl] = zero_then(94 + f);
    row[key_column_alt] = zero_then(104 + f);
  }
  for (const extended_key_codes& key : extended_keys) {
    key_table_row& row = table[first_extended_row + key.code];
    row[key_column_scan] = key.scan;
    row[key_column_plain] = zero_then(key.code);
    row[key_column_shift] = zero_then(key.shift);
    row[key_column_ctrl] = zero_then(key.ctrl);
    row[key_column_alt] = key.alt != 0 ? zero_then(key.alt) : none;
  }

  for (int keypad = 0; keypad < 16; ++keypad) {
    const keypad_key& key = keypad_keys[keypad];
    key_table_row& row = table[first_keypad_row + keypad];
    row[key_column_scan] = key.scan;
    row[key_column_plain] = key.plain;
    row[key_column_shift] = key.shift;
    row[key_column_ctrl] = key.ctrl;
    row[key_column_alt] = key.alt;
    row[key_column_num_lock] = key.num_lock;
    row[key_column_num_lock_shift] = key.num_lock_shift;
  }
  return table;
}

}  // namespace

constinit const std::array<key_table_row, key_table_rows> key_table = build_key_table();

}  // namespace rt
