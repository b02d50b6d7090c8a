#include "runtime/host/platform/sdl/keyboard_sdl.h"

#include <SDL.h>

#include "runtime/host/input/key_table.h"
#include "runtime/host/port/platform.h"

namespace rt {

namespace {

static_assert(SDL_VERSION_ATLEAST(2, 0, 18), "KMOD_SCROLL is needed for the Scroll Lock state");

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

// Keypad keys in the order 0..9 with their editing-key meaning when Num Lock is off.
constexpr std::int32_t keypad_editing_keys[10] = {key_insert, key_end,   key_down, key_page_down, key_left,
                                                  0,          key_right, key_home, key_up,        key_page_up};

std::int32_t keypad_value(SDL_Keycode key, bool digits) {
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
    const int digit = static_cast<int>(key - SDLK_KP_1) + 1;
    return digits ? '0' + digit : keypad_editing_keys[digit];
  }
  switch (key) {
    case SDLK_KP_0: return digits ? '0' : key_insert;
    case SDLK_KP_PERIOD: return digits ? '.' : key_delete;
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_ENTER: return 13;
    default: return 0;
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
  if (key == SDLK_PRINTSCREEN || (key == SDLK_F12 && shift && (mod & not_shift) == 0)) return key_screenshot;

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
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN: return 13;
    case SDLK_ESCAPE: return 27;
    default: break;
  }
  if (key >= SDLK_KP_DIVIDE && key <= SDLK_KP_PERIOD) return keypad_value(key, num != shift);

  if (key >= 'a' && key <= 'z') {
    // Under Ctrl the window layer's letters follow Shift alone; otherwise Shift and Caps Lock.
    const bool upper = ctrl ? shift : shift != caps;
    return upper ? key - 32 : key;
  }
  if (key >= 32 && key <= 126) return shift ? shifted_character(key) : key;
  if (key >= 128 && key <= 255) return key;  // a Latin-1 character of another layout
  return 0;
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
  state.scroll_lock_down = keys != nullptr && SDL_SCANCODE_SCROLLLOCK < key_count && keys[SDL_SCANCODE_SCROLLLOCK] != 0;
  host_key_state(state);
}

void handle_sdl_key_event(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
  note_sdl_key_state();
  const int scancode = event.key.keysym.scancode;
  static_assert(SDL_NUM_SCANCODES <= platform_physical_keys, "every SDL scan code is a physical key of the port");
  if (event.type == SDL_KEYUP) {
    host_key_up(scancode);
    return;
  }
  const SDL_Keysym& key = event.key.keysym;
  host_key_down(scancode, sdl_key_value(key.sym, key.mod), event.key.repeat != 0);
}

}  // namespace rt
