/*
 * Turns a KeyboardEvent's code and the modifiers held with it into a physical key number, a key
 * value, and a decision on whether the browser may act on the key too. All of it is linear search
 * through constant tables; no state is kept between calls, so a result depends on the arguments
 * alone. The key value is found in stages, from the modifier combinations down to plain
 * characters, and the first stage that matches wins. The browser decision builds on that value: a
 * key that gives the program nothing is left to the browser.
 */
#include "runtime/host/platform/web/web_keys.h"

#include <array>
#include <iterator>

#include "runtime/host/input/key_table.h"
#include "runtime/host/input/layout_keys.h"

namespace rt {

namespace {

// A physical key: its KeyboardEvent code and the character it gives unshifted (0 for a key that
// gives none, whose value comes from key_value_of_named_key).
struct web_key {
  std::string_view code;
  int character;
};

// Every key the page knows; a key's physical number is its place here.
constexpr web_key web_key_list[] = {
    {"KeyA", 'a'},
    {"KeyB", 'b'},
    {"KeyC", 'c'},
    {"KeyD", 'd'},
    {"KeyE", 'e'},
    {"KeyF", 'f'},
    {"KeyG", 'g'},
    {"KeyH", 'h'},
    {"KeyI", 'i'},
    {"KeyJ", 'j'},
    {"KeyK", 'k'},
    {"KeyL", 'l'},
    {"KeyM", 'm'},
    {"KeyN", 'n'},
    {"KeyO", 'o'},
    {"KeyP", 'p'},
    {"KeyQ", 'q'},
    {"KeyR", 'r'},
    {"KeyS", 's'},
    {"KeyT", 't'},
    {"KeyU", 'u'},
    {"KeyV", 'v'},
    {"KeyW", 'w'},
    {"KeyX", 'x'},
    {"KeyY", 'y'},
    {"KeyZ", 'z'},
    {"Digit1", '1'},
    {"Digit2", '2'},
    {"Digit3", '3'},
    {"Digit4", '4'},
    {"Digit5", '5'},
    {"Digit6", '6'},
    {"Digit7", '7'},
    {"Digit8", '8'},
    {"Digit9", '9'},
    {"Digit0", '0'},
    {"Enter", 0},
    {"Escape", 0},
    {"Backspace", 0},
    {"Tab", 0},
    {"Space", ' '},
    {"Minus", '-'},
    {"Equal", '='},
    {"BracketLeft", '['},
    {"BracketRight", ']'},
    {"Backslash", '\\'},
    {"Semicolon", ';'},
    {"Quote", '\''},
    {"Backquote", '`'},
    {"Comma", ','},
    {"Period", '.'},
    {"Slash", '/'},
    {"CapsLock", 0},
    {"F1", 0},
    {"F2", 0},
    {"F3", 0},
    {"F4", 0},
    {"F5", 0},
    {"F6", 0},
    {"F7", 0},
    {"F8", 0},
    {"F9", 0},
    {"F10", 0},
    {"F11", 0},
    {"F12", 0},
    {"PrintScreen", 0},
    {"ScrollLock", 0},
    {"Pause", 0},
    {"Insert", 0},
    {"Home", 0},
    {"PageUp", 0},
    {"Delete", 0},
    {"End", 0},
    {"PageDown", 0},
    {"ArrowRight", 0},
    {"ArrowLeft", 0},
    {"ArrowDown", 0},
    {"ArrowUp", 0},
    {"NumLock", 0},
    {"NumpadDivide", 0},
    {"NumpadMultiply", 0},
    {"NumpadSubtract", 0},
    {"NumpadAdd", 0},
    {"NumpadEnter", 0},
    {"Numpad1", 0},
    {"Numpad2", 0},
    {"Numpad3", 0},
    {"Numpad4", 0},
    {"Numpad5", 0},
    {"Numpad6", 0},
    {"Numpad7", 0},
    {"Numpad8", 0},
    {"Numpad9", 0},
    {"Numpad0", 0},
    {"NumpadDecimal", 0},
    {"IntlBackslash", 0},
    {"ControlLeft", 0},
    {"ShiftLeft", 0},
    {"AltLeft", 0},
    {"MetaLeft", 0},
    {"ControlRight", 0},
    {"ShiftRight", 0},
    {"AltRight", 0},
    {"MetaRight", 0},
};

// The keypad's codes in the order of layout_keys.h: 0..9, '.', '/', '*', '-', '+', Enter.
constexpr std::array<std::string_view, 16> keypad_codes{
    "Numpad0",        "Numpad1",        "Numpad2",   "Numpad3",    "Numpad4",       "Numpad5",
    "Numpad6",        "Numpad7",        "Numpad8",   "Numpad9",    "NumpadDecimal", "NumpadDivide",
    "NumpadMultiply", "NumpadSubtract", "NumpadAdd", "NumpadEnter"};

// The place in this array is the number of steps above key_f1, so the order matters. F11 and F12
// are absent because they take their values from named_keys.
constexpr std::array<std::string_view, 10> f1_to_f10{"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};

// Pairs a code with a value that does not depend on the modifiers; web_key_value handles the
// exceptions before it searches these.
struct named_key {
  std::string_view code;
  std::int32_t value;
};

// The keys that give no character, and what they give.
constexpr named_key named_keys[] = {
    {"F11", key_f11},
    {"F12", key_f12},
    {"ArrowLeft", key_left},
    {"ArrowUp", key_up},
    {"ArrowRight", key_right},
    {"ArrowDown", key_down},
    {"PageUp", key_page_up},
    {"PageDown", key_page_down},
    {"Home", key_home},
    {"End", key_end},
    {"Insert", key_insert},
    {"Delete", key_delete},  // character 127 is the Delete key
    {"ShiftLeft", key_left_shift},
    {"ShiftRight", key_right_shift},
    {"ControlLeft", key_left_ctrl},
    {"ControlRight", key_right_ctrl},
    {"AltLeft", key_left_alt},
    {"AltRight", key_right_alt},
    {"ScrollLock", key_scroll_lock},
    {"Backspace", 8},
    {"Tab", 9},
    {"Enter", 13},
    {"Escape", 27},
    {"Pause", key_pause},
};

// Gives the place in keypad_codes, which keypad_key_value takes as its key: "Numpad7" gives 7,
// "NumpadEnter" 15, and a code outside the keypad -1.
int keypad_key_of(std::string_view code) {
  for (int i = 0; i < static_cast<int>(keypad_codes.size()); ++i) {
    if (keypad_codes[i] == code) return i;
  }
  return -1;
}

}  // namespace

// The match is exact and the place found is the number: "KeyA" is 0, "Digit1" is 26. Inserting or
// moving a row in web_key_list renumbers the keys after it.
int web_physical_key(std::string_view code) {
  for (int i = 0; i < static_cast<int>(std::size(web_key_list)); ++i) {
    if (web_key_list[i].code == code) return i;
  }
  return -1;
}

std::int32_t web_key_value(std::string_view code, const web_modifiers& held) {
  const int physical = web_physical_key(code);
  // Unknown codes end here, which also keeps -1 from being used as an index into web_key_list at
  // the end.
  if (physical < 0) return 0;
  const bool only_shift = held.shift && !held.ctrl && !held.alt && !held.meta;
  // These combinations must be tested before named_keys, which would answer F12, Pause and End
  // with their ordinary values. Shift+F12 counts only without Ctrl, Alt and the logo key:
  // Ctrl+Shift+F12 is still key_f12.
  if (code == "PrintScreen" || (code == "F12" && only_shift)) return key_screenshot;
  if (code == "Pause" && held.ctrl) return key_break;  // Ctrl+Break arrives as Ctrl+Pause
  if (code == "End" && held.ctrl && held.alt) return key_break;
  for (int i = 0; i < static_cast<int>(f1_to_f10.size()); ++i) {
    // Neighbouring function keys lie 256 apart: F1 gives key_f1, F3 gives key_f1 + 512 and F10
    // gives key_f1 + 2304.
    if (f1_to_f10[i] == code) return key_f1 + i * 256;
  }
  for (const named_key& key : named_keys) {
    if (key.code == code) return key.value;
  }
  const int keypad_key = keypad_key_of(code);
  // The inequality is an exclusive or: Num Lock on without Shift passes true, as does Shift with
  // Num Lock off; both together pass false, the same as neither.
  if (keypad_key >= 0) return keypad_key_value(keypad_key, held.num_lock != held.shift);
  const int character = web_key_list[physical].character;
  // Keys still at 0 here, such as CapsLock, NumLock and MetaLeft, have a physical number but no
  // value. Alt and the logo key are not passed on, so they do not change a character.
  return character != 0 ? character_key_value(character, held.shift, held.ctrl, held.caps_lock) : 0;
}

// The order of the tests decides: no value or the logo key gives the key to the browser whatever
// else is held. After that only Ctrl matters, so Ctrl+C stays with the browser, while Ctrl+F5 and
// Alt+C are kept from it.
bool web_key_taken_from_browser(std::string_view code, const web_modifiers& held) {
  if (web_key_value(code, held) == 0) return false;
  if (held.meta) return false;
  // Ctrl with a letter, a digit or Tab: the browser's shortcuts (Ctrl+T, Ctrl+W, Ctrl+R, Ctrl+1,
  // Ctrl+Tab, ...).
  const bool letter_or_digit = code.starts_with("Key") || code.starts_with("Digit");
  return !(held.ctrl && (letter_or_digit || code == "Tab"));
}

}  // namespace rt
