// What the platform last reported of the lock and modifier keys: the keyboard's operating-system
// key state unless a test installs a reader of its own.
#pragma once

#include "runtime/host/port/platform.h"

namespace rt {

// The state of the last host_key_state; every lock off and every modifier up before the first.
// Any thread.
platform_key_state last_reported_key_state();

// Forgets the reports: the pressed keys' values and the key state (tests).
void reset_key_reports();

}  // namespace rt
