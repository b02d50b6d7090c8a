// The window layer's side of the keyboard: SDL key events become key values for key_pressed
// and key_released, and SDL's lock and modifier state becomes the operating system's key state
// for lock_key_sync.
#pragma once

#include <cstdint>

union SDL_Event;

namespace rt {

// Window thread: passes an SDL_KEYDOWN or SDL_KEYUP event on to the keyboard (other events are
// ignored). A key's release lets go of the very value its press added, whatever the modifiers
// did in between; an auto-repeat presses the key again. A screenshot key never reaches the
// keyboard (the program gets no value for it): its first press, not its repeats, saves the
// screenshot.
void handle_sdl_key_event(const SDL_Event& event);

// Window thread: notes SDL's current lock and modifier state for lock_key_sync. Called by
// handle_sdl_key_event; the event loop may also call it after a focus change.
void note_sdl_key_state();

// Start-up, before seed_key_state: makes the noted SDL state the keyboard's operating-system key
// state (set_os_key_state_reader).
void install_sdl_key_state_reader();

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
