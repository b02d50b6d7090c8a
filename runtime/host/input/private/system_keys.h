// The system keys: the presses that act on the system rather than reach the program. One pure
// function decides which key is which, one dispatcher does what each stands for.
#pragma once

#include <cstdint>

namespace rt {

enum class system_key {
  none,           // an ordinary key
  pause,          // Pause, or Ctrl+Num Lock: holds the program until the next key
  break_program,  // Break (Ctrl+Pause), or Ctrl+Scroll Lock: asks for the program's end
  full_screen,    // Alt+Enter (either Enter): the next full-screen state
  screenshot,     // Print Screen, or Shift+F12: saves the picture on the screen
};

// The modifiers the system keys depend on, as the keyboard holds them.
struct system_key_modifiers {
  bool ctrl = false;
  bool alt = false;
};

// The system key a press of key `value` (key_table.h) stands for with `held` modifiers.
system_key system_key_of(std::int32_t value, system_key_modifiers held);

// Does what `key` stands for; nothing for none. Window thread: the keyboard calls it for Pause,
// Break and Alt+Enter as it handles the press (and the frame thread's lock_key_sync for Ctrl+Num
// Lock), the window layer for the screenshot keys, which never reach the keyboard.
void act_on_system_key(system_key key);

}  // namespace rt
