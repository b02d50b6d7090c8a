// The keyboard: the keys held down, the system keys among them (system_keys.h decides which), the
// translation of every other press into a character code and a scan code, and the 15-key
// buffer from which the program reads them.
//
// Threads: key_pressed and key_released run on the window thread (the window layer's key
// events) and, for the two lock keys, on the frame thread (lock_key_sync); a small mutex keeps
// the held keys whole between the two. The key buffer has one producer (key_pressed) and one
// consumer (read_key, program thread); its head and tail words are published with atomics.
#pragma once

#include <cstdint>

#include "runtime/host/input/key_table.h"
#include "runtime/host/port/platform.h"

namespace rt {

struct string_desc;

// Start-up: the buffer is empty.
void init_key_buffer();

// Number of keys waiting in the buffer (0..15). Any thread; a snapshot.
int key_buffer_count();

// A key went down. The value (described in key_table.h) joins the held keys; a system key
// (system_keys.h) acts on the system: Break and Pause at once, during a pause any other key only
// ends it, Alt+Enter steps the full-screen state; the lock and modifier
// keys change only the held keys; any other key is translated through key_table with the
// modifier held (Alt over Ctrl over Shift) and appended to the buffer, or dropped when 15 keys
// already wait or a replay runs (journal_replaying: the recording gives the program its keys).
void key_pressed(std::int32_t value);
// A key went up: the value leaves the held keys. Nothing is buffered.
void key_released(std::int32_t value);

// 1 when `value` (a key or one of the states 200011, 200012) is held, else 0. Any thread.
int is_key_down(std::int32_t value);

// Program thread: the next key as a temporary string, never waiting for one: empty when no key
// waits or an error is pending, else one character, or character 0 followed by the scan code
// for an extended key. An empty answer comes at once (after a bare yield) while the program does
// work between its calls; a loop that does nothing but call it sleeps before each empty answer,
// in growing steps up to two milliseconds, and a key press wakes it at once.
string_desc* read_key();

// What the operating system says about the lock and modifier keys.
using os_key_state = platform_key_state;

// The seam to the operating system's key state. Without a reader the keyboard takes what the
// platform last reported (host_key_state); tests install their own. Called on the frame
// thread (lock_key_sync) and at start-up.
using os_key_state_reader = os_key_state (*)();
void set_os_key_state_reader(os_key_state_reader reader);

// Frame thread, every second pass: brings Scroll Lock, Caps Lock and Num Lock in step with the
// operating system's toggle states.
void lock_key_sync();

// Start-up: records the lock toggles that are on and the modifier keys that are down. It only
// notes them: a key found down at start-up does not pause, break or toggle anything.
void seed_key_state();

// Forgets every held key and state and empties the buffer. Tests only.
void reset_keyboard_for_tests();

}  // namespace rt
