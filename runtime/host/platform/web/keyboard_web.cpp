// The canvas's key, focus and click events: keys reach the host only while the canvas has the
// focus (the events are the canvas's own), and losing the focus lets go of every key held, as the
// host would otherwise keep them down. A key typed tells the pads that the keyboard plays, and a
// click on the canvas, the way a player starts, has the page listen for pads again.
#include <emscripten/html5.h>

#include <array>
#include <cctype>
#include <string_view>

#include "runtime/host/platform/web/private/page.h"
#include "runtime/host/platform/web/web_keys.h"
#include "runtime/host/port/platform.h"

namespace rt::web {

namespace {

constexpr const char* canvas_target = "#canvas";

// The keys down and the lock toggles as the page's events tell them. Window thread only.
struct page_keys {
  std::array<bool, 512> down{};
  bool caps_lock = false;  // the browser tells no lock state: it is read off the keys' own values
  bool num_lock = true;
  bool scroll_lock = false;
};

page_keys keys;

bool is_down(std::string_view code) {
  const int physical = web_physical_key(code);
  return physical >= 0 && keys.down[physical];
}

platform_key_state key_state() {
  platform_key_state state;
  state.caps_lock_on = keys.caps_lock;
  state.num_lock_on = keys.num_lock;
  state.scroll_lock_on = keys.scroll_lock;
  state.scroll_lock_down = is_down("ScrollLock");
  state.left_shift_down = is_down("ShiftLeft");
  state.right_shift_down = is_down("ShiftRight");
  state.left_ctrl_down = is_down("ControlLeft");
  state.right_ctrl_down = is_down("ControlRight");
  state.left_alt_down = is_down("AltLeft");
  state.right_alt_down = is_down("AltRight");
  return state;
}

// The lock toggles from a key going down: a lock key toggles its own; a letter's case and a
// keypad key's meaning show the Caps Lock and Num Lock states the browser does not report.
void follow_locks(std::string_view code, std::string_view key, bool shift) {
  if (code == "CapsLock") keys.caps_lock = !keys.caps_lock;
  if (code == "NumLock") keys.num_lock = !keys.num_lock;
  if (code == "ScrollLock") keys.scroll_lock = !keys.scroll_lock;
  if (key.size() == 1 && code.starts_with("Key") && std::isalpha(static_cast<unsigned char>(key[0])) != 0) {
    keys.caps_lock = (std::isupper(static_cast<unsigned char>(key[0])) != 0) != shift;
  }
  if (code.starts_with("Numpad") && code.size() == 7) {  // Numpad0 .. Numpad9
    const bool digit = key.size() == 1 && std::isdigit(static_cast<unsigned char>(key[0])) != 0;
    keys.num_lock = digit != shift;
  }
}

web_modifiers modifiers_of(const EmscriptenKeyboardEvent& event) {
  web_modifiers held;
  held.shift = event.shiftKey != 0;
  held.ctrl = event.ctrlKey != 0;
  held.alt = event.altKey != 0;
  held.meta = event.metaKey != 0;
  held.caps_lock = keys.caps_lock;
  held.num_lock = keys.num_lock;
  return held;
}

EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* event, void*) {
  const std::string_view code = event->code;
  const int physical = web_physical_key(code);
  if (physical < 0) return EM_FALSE;
  follow_locks(code, event->key, event->shiftKey != 0);
  keys.down[physical] = true;
  const web_modifiers held = modifiers_of(*event);
  host_key_state(key_state());
  host_key_down(physical, web_key_value(code, held), event->repeat != 0);
  wake();
  keyboard_played();
  return web_key_taken_from_browser(code, held) ? EM_TRUE : EM_FALSE;
}

EM_BOOL on_key_up(int, const EmscriptenKeyboardEvent* event, void*) {
  const std::string_view code = event->code;
  const int physical = web_physical_key(code);
  if (physical < 0) return EM_FALSE;
  keys.down[physical] = false;
  host_key_state(key_state());
  host_key_up(physical);
  wake();
  return web_key_taken_from_browser(code, modifiers_of(*event)) ? EM_TRUE : EM_FALSE;
}

// Every key held goes up: keys let go while another element or window had the focus send no
// event to the canvas.
EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void*) {
  for (int physical = 0; physical < static_cast<int>(keys.down.size()); ++physical) {
    if (!keys.down[physical]) continue;
    keys.down[physical] = false;
    host_key_up(physical);
  }
  host_key_state(key_state());
  wake();
  return EM_FALSE;
}

EM_BOOL on_focus(int, const EmscriptenFocusEvent*, void*) {
  host_key_state(key_state());
  return EM_FALSE;
}

// The click still focuses the canvas: the event goes on to the browser.
EM_BOOL on_click(int, const EmscriptenMouseEvent*, void*) {
  listen_to_pads();
  return EM_FALSE;
}

}  // namespace

void listen_to_keys() {
  emscripten_set_keydown_callback(canvas_target, nullptr, EM_FALSE, on_key_down);
  emscripten_set_keyup_callback(canvas_target, nullptr, EM_FALSE, on_key_up);
  emscripten_set_blur_callback(canvas_target, nullptr, EM_FALSE, on_blur);
  emscripten_set_focus_callback(canvas_target, nullptr, EM_FALSE, on_focus);
  emscripten_set_mousedown_callback(canvas_target, nullptr, EM_FALSE, on_click);
}

void forget_keys() {
  emscripten_set_keydown_callback(canvas_target, nullptr, EM_FALSE, nullptr);
  emscripten_set_keyup_callback(canvas_target, nullptr, EM_FALSE, nullptr);
  emscripten_set_blur_callback(canvas_target, nullptr, EM_FALSE, nullptr);
  emscripten_set_focus_callback(canvas_target, nullptr, EM_FALSE, nullptr);
  emscripten_set_mousedown_callback(canvas_target, nullptr, EM_FALSE, nullptr);
}

}  // namespace rt::web
