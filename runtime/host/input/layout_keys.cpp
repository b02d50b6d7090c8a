#include "runtime/host/input/layout_keys.h"

#include "runtime/host/input/key_table.h"

namespace rt {

namespace {

// The character a US layout gives for an unshifted character key with Shift held.
int shifted_character(int character) {
  switch (character) {
    case '1': return '!';
    case '2': return '@';
    case '3': return '#';
    case '4': return '$';
    case '5': return '%';
    case '6': return '^';
    case '7': return '&';
    case '8': return '*';
    case '9': return '(';
    case '0': return ')';
    case '-': return '_';
    case '=': return '+';
    case '[': return '{';
    case ']': return '}';
    case '\\': return '|';
    case ';': return ':';
    case '\'': return '"';
    case ',': return '<';
    case '.': return '>';
    case '/': return '?';
    case '`': return '~';
    default: return character;
  }
}

// Keypad keys 0..9 as editing keys, when Num Lock is off.
constexpr std::int32_t keypad_editing_keys[10] = {key_insert, key_end,   key_down, key_page_down, key_left,
                                                  0,          key_right, key_home, key_up,        key_page_up};

}  // namespace

std::int32_t character_key_value(int character, bool shift, bool ctrl, bool caps_lock) {
  if (character >= 'a' && character <= 'z') {
    // Under Ctrl the window layer's letters follow Shift alone; otherwise Shift and Caps Lock.
    const bool upper = ctrl ? shift : shift != caps_lock;
    return upper ? character - 32 : character;
  }
  if (character >= 32 && character <= 126) return shift ? shifted_character(character) : character;
  if (character >= 128 && character <= 255) return character;  // a Latin-1 character of another layout
  return 0;
}

std::int32_t keypad_key_value(int key, bool digits) {
  if (key >= 0 && key <= 9) return digits ? '0' + key : keypad_editing_keys[key];
  switch (key) {
    case keypad_key_period: return digits ? '.' : key_delete;
    case keypad_key_divide: return '/';
    case keypad_key_multiply: return '*';
    case keypad_key_minus: return '-';
    case keypad_key_plus: return '+';
    case keypad_key_enter: return 13;
    default: return 0;
  }
}

}  // namespace rt
