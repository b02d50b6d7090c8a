// SDL's side of the keyboard: SDL key events become the port's key reports (host_key_down and
// host_key_up with the key value they stand for), and SDL's lock and modifier state its
// host_key_state.
#pragma once

#include <cstdint>

union SDL_Event;

namespace rt {

// Window thread: reports an SDL_KEYDOWN or SDL_KEYUP event (other events are ignored) with SDL's
// scan code as the physical key, after the key state.
void handle_sdl_key_event(const SDL_Event& event);

// Window thread: reports SDL's current lock and modifier state. Called by handle_sdl_key_event;
// the event loop also calls it after a focus change.
void note_sdl_key_state();

// The key value of an SDL key code (SDL_Keycode) pressed with the modifier state `mod`
// (SDL_Keymod bits), or 0 when the key gives none: characters with their case (Shift and Caps
// Lock, the shifted symbols of a US layout; under Ctrl a letter's case follows Shift alone),
// Delete 0x5300, the extended keys, the keypad by Num Lock (Shift inverts it), Shift, Ctrl and
// Alt by side, Scroll Lock, Pause and, with Ctrl, Break; key_screenshot for Print Screen with any
// modifiers and for Shift+F12 (Shift alone: neither Ctrl, Alt nor the logo key), the combination
// the common desktops leave to the program where they take Print Screen for themselves. Caps Lock
// and Num Lock give none: their toggle states reach the keyboard through lock_key_sync.
std::int32_t sdl_key_value(std::int32_t sdl_key, std::uint16_t mod);

}  // namespace rt
