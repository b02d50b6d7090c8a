// The page's side of the keyboard, as pure rules: a KeyboardEvent's physical key (its `code`)
// with the modifiers held becomes the port's physical key number and the key value it stands
// for (input/key_table.h), as a US layout gives them; the same values the desktop's keys give.
#pragma once

#include <cstdint>
#include <string_view>

namespace rt {

struct web_modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;  // the logo key
  bool caps_lock = false;
  bool num_lock = false;
};

// The port's physical key number of a KeyboardEvent code ("KeyA", "ArrowUp", "Numpad7", ...),
// below 512; -1 for a code the page does not know.
int web_physical_key(std::string_view code);

// The key value of the key with KeyboardEvent code `code` pressed with `held`, or 0 when it gives
// none: characters as a US layout gives them (Shift and Caps Lock, under Ctrl a letter's case by
// Shift alone), the extended keys, the keypad by Num Lock (Shift inverts it), Shift, Ctrl and Alt
// by side, Scroll Lock, Pause and, with Ctrl, Break; key_screenshot for Print Screen and for
// Shift+F12. For keyboards without a Break key, Ctrl+Alt+End is Break as well.
std::int32_t web_key_value(std::string_view code, const web_modifiers& held);

// Whether the page keeps the browser from acting on a key the game got (true), or lets the
// browser have it as well (false): the browser's own shortcuts with Ctrl or the logo key (new
// tab, close, reload, find, ...) stay the browser's.
bool web_key_taken_from_browser(std::string_view code, const web_modifiers& held);

}  // namespace rt
