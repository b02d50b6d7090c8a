/*
 * Sorts key presses into system keys by value and held modifiers, then acts on them by setting
 * flags for other code to read or by calling the display and screenshot functions.
 */
#include "runtime/host/input/private/system_keys.h"

#include "runtime/base/flags.h"
#include "runtime/host/capture/screenshot.h"
#include "runtime/host/input/key_table.h"
#include "runtime/host/present/presentation.h"

namespace rt {

system_key system_key_of(std::int32_t value, system_key_modifiers held) {
  if (value == key_screenshot) return system_key::screenshot;
  if (value == key_break || (value == key_scroll_lock && held.ctrl)) return system_key::break_program;
  if (value == key_pause || (value == key_num_lock && held.ctrl)) return system_key::pause;
  // 13 is the carriage return that Enter gives; without Alt it stays an ordinary key.
  if (value == 13 && held.alt) return system_key::full_screen;
  return system_key::none;
}

void act_on_system_key(system_key key) {
  switch (key) {
    case system_key::pause:
      // Set before check_pending, so that code answering the check finds the pause already there.
      pause_state.store(1);
      check_pending.store(1);
      break;
    case system_key::break_program: exit_requested.store(1); break;
    case system_key::full_screen: step_full_screen(); break;
    case system_key::screenshot: save_screenshot(); break;
    case system_key::none: break;
  }
}

}  // namespace rt
