// The page's key rules against the desktop's: every key the page knows gives, with every mix of
// modifiers and lock states, the value the SDL platform gives for the same key; the page's own
// additions and the keys it leaves to the browser are tables of their own.
#include "runtime/host/platform/web/web_keys.h"

#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/host/input/key_table.h"
#include "runtime/host/platform/sdl/keyboard_sdl.h"

namespace {

// One key under the names the two platforms use for it. The table built from it serves twice: for
// comparing key values, and as the list of known codes whose physical numbers must all differ.
struct same_key {
  const char* code;
  SDL_Keycode sdl_key;
};

// Every KeyboardEvent code the page knows that gives something, with the SDL key code of the
// same key on a US layout.
const same_key same_keys[] = {
    {"KeyA", SDLK_a},
    {"KeyM", SDLK_m},
    {"KeyZ", SDLK_z},
    {"Digit0", SDLK_0},
    {"Digit1", SDLK_1},
    {"Digit9", SDLK_9},
    {"Space", SDLK_SPACE},
    {"Minus", SDLK_MINUS},
    {"Equal", SDLK_EQUALS},
    {"BracketLeft", SDLK_LEFTBRACKET},
    {"BracketRight", SDLK_RIGHTBRACKET},
    {"Backslash", SDLK_BACKSLASH},
    {"Semicolon", SDLK_SEMICOLON},
    {"Quote", SDLK_QUOTE},
    {"Backquote", SDLK_BACKQUOTE},
    {"Comma", SDLK_COMMA},
    {"Period", SDLK_PERIOD},
    {"Slash", SDLK_SLASH},
    {"Enter", SDLK_RETURN},
    {"Escape", SDLK_ESCAPE},
    {"Backspace", SDLK_BACKSPACE},
    {"Tab", SDLK_TAB},
    {"F1", SDLK_F1},
    {"F5", SDLK_F5},
    {"F10", SDLK_F10},
    {"F11", SDLK_F11},
    {"F12", SDLK_F12},
    {"PrintScreen", SDLK_PRINTSCREEN},
    {"ScrollLock", SDLK_SCROLLLOCK},
    {"Pause", SDLK_PAUSE},
    {"Insert", SDLK_INSERT},
    {"Home", SDLK_HOME},
    {"PageUp", SDLK_PAGEUP},
    {"Delete", SDLK_DELETE},
    {"End", SDLK_END},
    {"PageDown", SDLK_PAGEDOWN},
    {"ArrowRight", SDLK_RIGHT},
    {"ArrowLeft", SDLK_LEFT},
    {"ArrowDown", SDLK_DOWN},
    {"ArrowUp", SDLK_UP},
    {"CapsLock", SDLK_CAPSLOCK},
    {"NumLock", SDLK_NUMLOCKCLEAR},
    {"NumpadDivide", SDLK_KP_DIVIDE},
    {"NumpadMultiply", SDLK_KP_MULTIPLY},
    {"NumpadSubtract", SDLK_KP_MINUS},
    {"NumpadAdd", SDLK_KP_PLUS},
    {"NumpadEnter", SDLK_KP_ENTER},
    {"Numpad0", SDLK_KP_0},
    {"Numpad1", SDLK_KP_1},
    {"Numpad5", SDLK_KP_5},
    {"Numpad7", SDLK_KP_7},
    {"Numpad9", SDLK_KP_9},
    {"NumpadDecimal", SDLK_KP_PERIOD},
    {"ShiftLeft", SDLK_LSHIFT},
    {"ShiftRight", SDLK_RSHIFT},
    {"ControlLeft", SDLK_LCTRL},
    {"ControlRight", SDLK_RCTRL},
    {"AltLeft", SDLK_LALT},
    {"AltRight", SDLK_RALT},
};

// The SDL modifier state of a page's modifiers.
std::uint16_t sdl_modifiers(const rt::web_modifiers& held) {
  // The page's modifiers do not tell left from right, so the left-hand bit stands for either side,
  // even when the key under test is a right-hand one. Shift with Caps Lock, for example, becomes
  // KMOD_LSHIFT | KMOD_CAPS.
  std::uint16_t mod = KMOD_NONE;
  if (held.shift) mod |= KMOD_LSHIFT;
  if (held.ctrl) mod |= KMOD_LCTRL;
  if (held.alt) mod |= KMOD_LALT;
  if (held.meta) mod |= KMOD_LGUI;
  if (held.caps_lock) mod |= KMOD_CAPS;
  if (held.num_lock) mod |= KMOD_NUM;
  return mod;
}

// Unpacks one bit per modifier or lock, so counting from 0 to 63 visits every mix once. The tests
// also use it to write a mix as a number: 2 | 4 is Ctrl with Alt. The bit order matters to the
// shortcut table below, which spells out its mixes in these numbers.
rt::web_modifiers modifiers_of(int bits) {
  rt::web_modifiers held;
  held.shift = (bits & 1) != 0;
  held.ctrl = (bits & 2) != 0;
  held.alt = (bits & 4) != 0;
  held.meta = (bits & 8) != 0;
  held.caps_lock = (bits & 16) != 0;
  held.num_lock = (bits & 32) != 0;
  return held;
}

TEST(WebKeys, EveryKeyGivesTheDesktopsValueWithEveryModifierAndLockState) {
  for (const same_key& key : same_keys) {
    for (int bits = 0; bits < 64; ++bits) {
      const rt::web_modifiers held = modifiers_of(bits);
      // The comparison goes through std::string because == on two char pointers would compare
      // addresses, not text. The skip drops the 16 of End's 64 mixes that hold both Ctrl and Alt,
      // where the page departs from the desktop on purpose; the other 48 are still compared.
      if (std::string(key.code) == "End" && held.ctrl && held.alt) continue;  // the page's Break, below
      EXPECT_EQ(rt::web_key_value(key.code, held), rt::sdl_key_value(key.sdl_key, sdl_modifiers(held)))
          << key.code << " with modifier bits " << bits;
    }
  }
}

// The modifiers build up in one variable, so each step keeps what the one before it set. Shift
// makes no difference to Break, while letting go of Alt gives End again although Ctrl and Shift
// are still held.
TEST(WebKeys, CtrlAltEndIsBreakForKeyboardsWithoutOne) {
  rt::web_modifiers held;
  held.ctrl = held.alt = true;
  EXPECT_EQ(rt::web_key_value("End", held), rt::key_break);
  held.shift = true;
  EXPECT_EQ(rt::web_key_value("End", held), rt::key_break);
  held.alt = false;
  EXPECT_EQ(rt::web_key_value("End", held), rt::key_end);
}

TEST(WebKeys, EveryKnownKeyHasItsOwnPhysicalNumberBelowThePads) {
  // Numbers seen so far; insert() reports false in its second member when a number is already
  // there, which is how a shared number shows up.
  std::set<int> numbers;
  for (const same_key& key : same_keys) {
    const int number = rt::web_physical_key(key.code);
    ASSERT_GE(number, 0) << key.code;
    EXPECT_LT(number, 512) << key.code << ": pads' controls are numbered from 512";
    EXPECT_TRUE(numbers.insert(number).second) << key.code << " shares its number";
  }
  // Codes match exactly: a different case, a trailing space or an extra digit makes a code
  // unknown. An unknown key has physical number -1, since 0 is allowed as a number, but value 0,
  // which means no key.
  for (const char* unknown : {"", "Fn", "keya", "KeyA ", "Numpad10", "Lang1"}) {
    EXPECT_EQ(rt::web_physical_key(unknown), -1) << '"' << unknown << '"';
    EXPECT_EQ(rt::web_key_value(unknown, {}), 0) << '"' << unknown << '"';
  }
  // Keys the page knows that give the program nothing.
  for (const char* silent : {"MetaLeft", "MetaRight", "IntlBackslash"}) {
    EXPECT_GE(rt::web_physical_key(silent), 0) << silent;
    EXPECT_EQ(rt::web_key_value(silent, {}), 0) << silent;
  }
}

TEST(WebKeys, TheBrowsersShortcutsStayTheBrowsers) {
  struct shortcut_case {
    const char* code;
    int modifier_bits;  // as modifiers_of
    bool taken;
  };
  // Ctrl alone does not decide: Ctrl+T and Ctrl+Tab stay with the browser, while Ctrl+Up,
  // Ctrl+Pause and Ctrl+Alt+End are taken. A new row needs its bits in the order of modifiers_of.
  const shortcut_case cases[] = {
      {"KeyT", 0, true},    {"KeyT", 2, false},     {"KeyW", 2 | 1, false}, {"Digit1", 2, false},
      {"Tab", 0, true},     {"Tab", 2, false},      {"F5", 0, true},        {"F11", 0, true},
      {"ArrowUp", 2, true}, {"Space", 0, true},     {"KeyR", 8, false},     {"ArrowLeft", 8, false},
      {"Escape", 0, true},  {"MetaLeft", 0, false}, {"CapsLock", 0, false}, {"Fn", 0, false},
      {"End", 2 | 4, true}, {"Pause", 2, true},     {"KeyA", 4, true},      {"Enter", 4, true},
  };
  for (const shortcut_case& c : cases) {
    EXPECT_EQ(rt::web_key_taken_from_browser(c.code, modifiers_of(c.modifier_bits)), c.taken)
        << c.code << " with modifier bits " << c.modifier_bits;
  }
}

}  // namespace
