/*
 * Brings the run-time back to its starting condition between test cases that share a process. One
 * function stores plain values into the shared flags; the other rebuilds the state by calling the
 * run-time's own initialisers. Neither calls the other, so a case that needs both must call both.
 */
#include "support/runtime_reset.h"

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/core/numeric.h"
#include "runtime/core/static_storage.h"
#include "runtime/core/strings.h"
#include "runtime/graphics/font.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/palette.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/process/statement.h"

namespace test_support {

void reset_runtime_flags() {
  rt::pending_error.store(0);
  rt::check_pending.store(0);
  rt::repeat_statement.store(0);
  rt::exit_requested.store(0);
  rt::close_request.store(0);
  rt::stop_program.store(0);  // the run-time only ever sets it, through begin_program_stop
  rt::pause_state.store(0);
  rt::threads_done.store(0);
  rt::mode_switch_state.store(0);
  rt::screen_hidden.store(0);
  // The one word here that starts at 1.
  rt::auto_display.store(1);
  rt::frame_loop_started.store(0);
  rt::screen_changed.store(0);
}

void start_runtime_state() {
  rt::init_image_table();
  rt::init_strings();  // conventional memory, string pools and the fixed strings
  rt::reset_keyboard_for_tests();
  rt::init_key_buffer();
  rt::init_static_storage();
  // Every case draws from the same seed, whatever earlier cases drew.
  rt::set_random_seed(rt::initial_random_seed);
  rt::init_palettes();
  rt::init_fonts();
  rt::set_screen_mode(0, 0, 0, 0, 0, rt::screen_mode_given);
}

}  // namespace test_support
