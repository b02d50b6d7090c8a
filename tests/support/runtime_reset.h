// The run-time's shared words and state put back as a process starts, for tests that run case
// after case in one process and must not inherit a stop, a pause, an error or a screen hand-over
// left behind by the case before.
#pragma once

namespace test_support {

// Every shared flag and hand-over word to its start-up value: no error pending, no statement check
// or repeat asked for, no exit requested or begun, no close request, no pause, no thread done, no
// screen change requested or granted, the screen not hidden, auto_display 1, no frame loop started
// (screen changes need no hand-over) and the composer's caches marked stale (screen_changed 0).
// Frame slots, the composer and the keyboard have resets of their own.
void reset_runtime_flags();

// The run-time's state as start-up makes it, without a window: the image table, conventional
// memory, the string pools and the fixed strings, the keyboard and the key buffer, static storage,
// the random seed, palettes, fonts and the start-up text screen. Flags, the clock and the
// message-box and process-end seams are the caller's.
void start_runtime_state();

}  // namespace test_support
