/*
 * Turns SDL key events into the port's key reports. handle_sdl_key_event first reports the lock
 * and modifier state, then the key by its scan code; a press also carries the value that
 * sdl_key_value works out. That function tries the screenshot keys, the function and named keys,
 * the keypad and last the plain characters, so an earlier match hides a later one.
 */
#include "runtime/host/platform/sdl/keyboard_sdl.h"

#include <SDL.h>

#include "runtime/host/input/key_table.h"
#include "runtime/host/input/layout_keys.h"
#include "runtime/host/port/platform.h"

namespace rt {

namespace {

static_assert(SDL_VERSION_ATLEAST(2, 0, 18), "KMOD_SCROLL is needed for the Scroll Lock state");

// The keypad's SDL key codes in the order of layout_keys.h: 0..9, '.', '/', '*', '-', '+', Enter;
// -1 for another key.
int keypad_key_of(SDL_Keycode key) {
  // SDL numbers keypad 1 to 9 in a row and puts 0 after 9, so 7 gives 6 + 1 = 7 while 0 needs its
  // own case.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<int>(key - SDLK_KP_1) + 1;
  switch (key) {
    case SDLK_KP_0: return 0;
    case SDLK_KP_PERIOD: return keypad_key_period;
    case SDLK_KP_DIVIDE: return keypad_key_divide;
    case SDLK_KP_MULTIPLY: return keypad_key_multiply;
    case SDLK_KP_MINUS: return keypad_key_minus;
    case SDLK_KP_PLUS: return keypad_key_plus;
    case SDLK_KP_ENTER: return keypad_key_enter;
    default: return -1;
  }
}

}  // namespace

std::int32_t sdl_key_value(std::int32_t sdl_key, std::uint16_t mod) {
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool caps = (mod & KMOD_CAPS) != 0;
  const bool num = (mod & KMOD_NUM) != 0;
  const SDL_Keycode key = sdl_key;

  constexpr std::uint16_t not_shift = KMOD_CTRL | KMOD_ALT | KMOD_GUI;
  // Must come before the F12 case below; Ctrl+Shift+F12 fails this test and gives key_f12.
  if (key == SDLK_PRINTSCREEN || (key == SDLK_F12 && shift && (mod & not_shift) == 0)) return key_screenshot;

  // Each key adds 256 to the one before, so F3 is key_f1 + 512; F11 and F12 have values of their
  // own.
  if (key >= SDLK_F1 && key <= SDLK_F10) return key_f1 + static_cast<std::int32_t>(key - SDLK_F1) * 256;
  switch (key) {
    case SDLK_F11: return key_f11;
    case SDLK_F12: return key_f12;
    case SDLK_LEFT: return key_left;
    case SDLK_UP: return key_up;
    case SDLK_RIGHT: return key_right;
    case SDLK_DOWN: return key_down;
    case SDLK_PAGEUP: return key_page_up;
    case SDLK_PAGEDOWN: return key_page_down;
    case SDLK_HOME: return key_home;
    case SDLK_END: return key_end;
    case SDLK_INSERT: return key_insert;
    case SDLK_DELETE: return key_delete;  // character 127 is the Delete key
    case SDLK_LSHIFT: return key_left_shift;
    case SDLK_RSHIFT: return key_right_shift;
    case SDLK_LCTRL: return key_left_ctrl;
    case SDLK_RCTRL: return key_right_ctrl;
    case SDLK_LALT: return key_left_alt;
    case SDLK_RALT: return key_right_alt;
    case SDLK_SCROLLLOCK: return key_scroll_lock;
    case SDLK_PAUSE: return ctrl ? key_break : key_pause;  // Ctrl+Break arrives as Ctrl+Pause
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR: return 0;
    // This and the next three return before character_key_value, so modifiers do not alter them:
    // Shift+Tab is still 9.
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN: return 13;
    case SDLK_ESCAPE: return 27;
    default: break;
  }
  const int keypad_key = keypad_key_of(key);
  if (keypad_key >= 0) return keypad_key_value(keypad_key, num != shift);
  // Codes above 255 give 0, among them letters such as Cyrillic ones and keys SDL numbers by scan
  // code.
  return key >= 0 && key <= 255 ? character_key_value(key, shift, ctrl, caps) : 0;
}

void note_sdl_key_state() {
  const SDL_Keymod mod = SDL_GetModState();
  platform_key_state state;
  state.scroll_lock_on = (mod & KMOD_SCROLL) != 0;
  state.caps_lock_on = (mod & KMOD_CAPS) != 0;
  state.num_lock_on = (mod & KMOD_NUM) != 0;
  state.left_shift_down = (mod & KMOD_LSHIFT) != 0;
  state.right_shift_down = (mod & KMOD_RSHIFT) != 0;
  state.left_ctrl_down = (mod & KMOD_LCTRL) != 0;
  state.right_ctrl_down = (mod & KMOD_RCTRL) != 0;
  state.left_alt_down = (mod & KMOD_LALT) != 0;
  state.right_alt_down = (mod & KMOD_RALT) != 0;
  int key_count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&key_count);
  // The modifier bits tell only whether Scroll Lock is switched on; whether the key is held comes
  // from the keyboard array, which is indexed by scan code.
  state.scroll_lock_down = keys != nullptr && SDL_SCANCODE_SCROLLLOCK < key_count && keys[SDL_SCANCODE_SCROLLLOCK] != 0;
  host_key_state(state);
}

void handle_sdl_key_event(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
  note_sdl_key_state();
  const int scancode = event.key.keysym.scancode;
  static_assert(SDL_NUM_SCANCODES <= platform_physical_keys, "every SDL scan code is a physical key of the port");
  // A release carries no key value, so it matches its press by scan code even when Shift changed
  // in between.
  if (event.type == SDL_KEYUP) {
    host_key_up(scancode);
    return;
  }
  const SDL_Keysym& key = event.key.keysym;
  // Uses the modifiers stored in the event, as SDL's current state may already include later key
  // events still in the queue.
  host_key_down(scancode, sdl_key_value(key.sym, key.mod), event.key.repeat != 0);
}

}  // namespace rt
