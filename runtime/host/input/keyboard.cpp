#include "runtime/host/input/keyboard.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "runtime/base/flags.h"
#include "runtime/base/wakeups.h"
#include "runtime/core/journal.h"
#include "runtime/host/input/private/key_reports.h"
#include "runtime/host/input/private/key_ring.h"
#include "runtime/host/input/private/system_keys.h"

namespace rt {

namespace {

// Serialises the two threads that change the held keys: the window thread (key events) and
// the frame thread (lock_key_sync). A whole key_pressed runs under it, so the key buffer's
// producer side is also one thread at a time. Held for a few microseconds only.
std::mutex key_mutex;

// The key values currently down and the states 200011 and 200012, each listed once.
// Guarded by key_mutex.
std::vector<std::int32_t> held_keys;

// Writer: a test. Readers: lock_key_sync (frame thread) and
// seed_key_state (start-up).
std::atomic<os_key_state_reader> key_state_reader{nullptr};

enum class modifier { none, shift, ctrl, alt };

// The functions below expect key_mutex to be held.

bool held(std::int32_t value) { return std::find(held_keys.begin(), held_keys.end(), value) != held_keys.end(); }

void hold(std::int32_t value) {
  if (!held(value)) held_keys.push_back(value);
}

void let_go(std::int32_t value) {
  auto found = std::find(held_keys.begin(), held_keys.end(), value);
  if (found != held_keys.end()) held_keys.erase(found);
}

void toggle(std::int32_t value) {
  if (held(value)) {
    let_go(value);
  } else {
    hold(value);
  }
}

bool ctrl_held() { return held(key_left_ctrl) || held(key_right_ctrl); }
bool alt_held() { return held(key_left_alt) || held(key_right_alt); }
bool shift_held() { return held(key_left_shift) || held(key_right_shift); }

// Shift, overridden by Ctrl, overridden by Alt.
modifier modifier_state() {
  if (alt_held()) return modifier::alt;
  if (ctrl_held()) return modifier::ctrl;
  if (shift_held()) return modifier::shift;
  return modifier::none;
}

// The column of a character or extended row for the modifier held.
int column_for(modifier held_modifier) {
  switch (held_modifier) {
    case modifier::shift: return key_column_shift;
    case modifier::ctrl: return key_column_ctrl;
    case modifier::alt: return key_column_alt;
    case modifier::none: break;
  }
  return key_column_plain;
}

// The column of a keypad row with Num Lock on.
int num_lock_column_for(modifier held_modifier) {
  switch (held_modifier) {
    case modifier::shift: return key_column_num_lock_shift;
    case modifier::ctrl: return key_column_ctrl;
    case modifier::alt: return key_column_alt;
    case modifier::none: break;
  }
  return key_column_num_lock;
}

// The pair a row's code stands for; false when the code buffers nothing.
bool pair_from_code(std::int32_t code, const key_table_row& row, key_ring::key_pair& pair) {
  if (code == 0) return false;
  if ((code & 0xFF00) != 0) {
    pair = {0, static_cast<std::uint8_t>(code >> 8)};
  } else {
    pair = {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(row[key_column_scan])};
  }
  return true;
}

// Translates a key value (character code 0 already restored) into the pair to buffer.
// Returns false when nothing is buffered.
bool translate(std::int32_t value, modifier held_modifier, key_ring::key_pair& pair) {
  if (value >= 0 && value <= 255) {
    const key_table_row& row = key_table[value];
    if (row[key_column_scan] == 0) {
      pair = {static_cast<std::uint8_t>(value), 0};
      return true;
    }
    return pair_from_code(row[column_for(held_modifier)], row, pair);
  }
  if (value >= 256 && value <= 65535) {
    const key_table_row& row = key_table[first_extended_row + (value >> 8)];
    if (row[key_column_plain] == 0) {
      pair = {0, static_cast<std::uint8_t>(value >> 8)};
      return true;
    }
    return pair_from_code(row[column_for(held_modifier)], row, pair);
  }
  if (value >= keypad_num_lock_first && value <= keypad_num_lock_last) {
    const key_table_row& row = key_table[first_keypad_row + (value - keypad_num_lock_first)];
    return pair_from_code(row[num_lock_column_for(held_modifier)], row, pair);
  }
  if (value >= keypad_first && value <= keypad_last) {
    const key_table_row& row = key_table[first_keypad_row + (value - keypad_first)];
    return pair_from_code(row[column_for(held_modifier)], row, pair);
  }
  return false;  // no row: a value the window layer does not produce
}

void press_locked(std::int32_t value) {
  if (value == 0) value = key_character_zero;
  const bool insert_was_held = held(key_insert);
  const bool scroll_lock_was_held = held(key_scroll_lock);
  hold(value);

  // The keys that act on the system itself: Break and Pause at any time; during a pause any
  // other key only ends it, Alt+Enter included.
  const bool ctrl = ctrl_held();
  const system_key system = system_key_of(value, {ctrl, alt_held()});
  if (system == system_key::break_program || system == system_key::pause) {
    act_on_system_key(system);
    return;
  }
  if (pause_state.load() != 0) {
    pause_state.store(0);  // the key that ends a pause is swallowed
    return;
  }
  if (system == system_key::full_screen) {
    act_on_system_key(system);
    return;
  }
  if (value >= key_num_lock && value <= key_left_alt) {
    if (value == key_scroll_lock && !scroll_lock_was_held && !ctrl) toggle(state_scroll_lock_on);
    return;
  }

  if (value == key_character_zero) value = 0;
  const modifier held_modifier = modifier_state();
  key_ring::key_pair pair{};
  if (!translate(value, held_modifier, pair)) return;
  if (value == key_insert && held_modifier == modifier::none && !insert_was_held) {
    toggle(state_insert_on);
  }
  // In a replay the recording alone gives the program its keys: the player's end here, once
  // the system keys have acted.
  if (journal_replaying()) return;
  key_ring::push(pair);  // a full buffer drops the key
}

void release_locked(std::int32_t value) {
  if (value == 0) value = key_character_zero;
  let_go(value);
}

os_key_state read_os_key_state() {
  const os_key_state_reader reader = key_state_reader.load();
  return reader != nullptr ? reader() : last_reported_key_state();
}

}  // namespace

void init_key_buffer() { key_ring::reset(); }

int key_buffer_count() { return key_ring::count(); }

void key_pressed(std::int32_t value) {
  {
    std::lock_guard<std::mutex> lock(key_mutex);
    press_locked(value);
  }
  // A program polling for keys, or paused by this key, looks at once.
  wake_program_thread();
}

void key_released(std::int32_t value) {
  std::lock_guard<std::mutex> lock(key_mutex);
  release_locked(value);
}

int is_key_down(std::int32_t value) {
  std::lock_guard<std::mutex> lock(key_mutex);
  return held(value) ? 1 : 0;
}

void set_os_key_state_reader(os_key_state_reader reader) { key_state_reader.store(reader); }

void lock_key_sync() {
  const os_key_state os = read_os_key_state();
  std::lock_guard<std::mutex> lock(key_mutex);
  if (os.scroll_lock_on != held(state_scroll_lock_on)) toggle(state_scroll_lock_on);
  if (os.caps_lock_on != held(key_caps_lock)) {
    if (held(key_caps_lock)) {
      release_locked(key_caps_lock);
    } else {
      press_locked(key_caps_lock);
    }
  }
  if (os.num_lock_on != held(key_num_lock)) {
    if (held(key_num_lock)) {
      release_locked(key_num_lock);
    } else {
      press_locked(key_num_lock);
    }
  }
}

void seed_key_state() {
  const os_key_state os = read_os_key_state();
  std::lock_guard<std::mutex> lock(key_mutex);
  // Noted directly: passing these through the press logic would let a Ctrl held at start-up
  // turn Num Lock into a pause, or Scroll Lock into an exit request.
  const std::pair<bool, std::int32_t> seeds[] = {
      {os.scroll_lock_on, state_scroll_lock_on}, {os.scroll_lock_down, key_scroll_lock},
      {os.left_shift_down, key_left_shift},      {os.right_shift_down, key_right_shift},
      {os.left_ctrl_down, key_left_ctrl},        {os.right_ctrl_down, key_right_ctrl},
      {os.left_alt_down, key_left_alt},          {os.right_alt_down, key_right_alt},
      {os.caps_lock_on, key_caps_lock},          {os.num_lock_on, key_num_lock},
  };
  for (const auto& [on, value] : seeds) {
    if (on) hold(value);
  }
}

void reset_keyboard_for_tests() {
  std::lock_guard<std::mutex> lock(key_mutex);
  held_keys.clear();
  key_ring::reset();
  reset_key_reports();
}

}  // namespace rt
