// The platform's key reports (port/platform.h): physical keys going down and up become the key
// values of the keyboard, and the lock and modifier state is kept for lock_key_sync.
#include <array>
#include <atomic>
#include <cstdint>

#include "runtime/host/frame/latency_probe.h"
#include "runtime/host/input/key_table.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/host/input/private/key_reports.h"
#include "runtime/host/input/private/system_keys.h"
#include "runtime/host/port/platform.h"

namespace rt {

namespace {

// Window thread only: the value each physical key's press added, so that its release lets go of
// the same value whatever the modifiers did in between. -1 = not down.
std::array<std::int32_t, platform_physical_keys> pressed_values = [] {
  std::array<std::int32_t, platform_physical_keys> values{};
  values.fill(-1);
  return values;
}();

// The state last reported, packed as bits in the order of platform_key_state's fields. Writer:
// host_key_state (window thread). Readers: lock_key_sync (frame thread) and seed_key_state
// (start-up), through last_reported_key_state.
std::atomic<std::uint32_t> reported_state{0};

constexpr bool platform_key_state::*state_fields[] = {
    &platform_key_state::scroll_lock_on,   &platform_key_state::caps_lock_on,    &platform_key_state::num_lock_on,
    &platform_key_state::scroll_lock_down, &platform_key_state::left_shift_down, &platform_key_state::right_shift_down,
    &platform_key_state::left_ctrl_down,   &platform_key_state::right_ctrl_down, &platform_key_state::left_alt_down,
    &platform_key_state::right_alt_down,
};

}  // namespace

void host_key_down(int physical_key, std::int32_t value, bool repeat) {
  if (!repeat) note_key_arrival();
  if (physical_key < 0 || physical_key >= platform_physical_keys) return;
  std::int32_t& pressed = pressed_values[static_cast<std::size_t>(physical_key)];
  if (value == key_screenshot) {
    // Its first press saves the picture, not its repeats; the program gets nothing.
    if (!repeat) act_on_system_key(system_key::screenshot);
    value = 0;
  }
  // An auto-repeat whose modifiers changed since the press gives another value: the old one is
  // let go first, so that no value stays held after the key's release.
  if (pressed != -1 && pressed != value) key_released(pressed);
  if (value == 0) {
    pressed = -1;
    return;
  }
  pressed = value;
  key_pressed(value);
}

void host_key_up(int physical_key) {
  if (physical_key < 0 || physical_key >= platform_physical_keys) return;
  std::int32_t& pressed = pressed_values[static_cast<std::size_t>(physical_key)];
  if (pressed != -1) key_released(pressed);
  pressed = -1;
}

void host_key_state(const platform_key_state& state) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < std::size(state_fields); ++i) {
    if (state.*state_fields[i]) bits |= 1u << i;
  }
  reported_state.store(bits);
}

platform_key_state last_reported_key_state() {
  const std::uint32_t bits = reported_state.load();
  platform_key_state state;
  for (std::size_t i = 0; i < std::size(state_fields); ++i) state.*state_fields[i] = (bits & (1u << i)) != 0;
  return state;
}

void reset_key_reports() {
  pressed_values.fill(-1);
  reported_state.store(0);
}

}  // namespace rt
