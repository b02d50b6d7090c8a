// A fresh run-time screen for the graphics tests (images, palettes, screen modes, fonts) and the
// host's composer tests: the shared
// words as at start-up (no error pending, no display host running), tables rebuilt, the start-up
// text screen made, and then the mode asked for.
#pragma once

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/graphics/font.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/palette.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/host/frame/frame_slot.h"
#include "support/runtime_reset.h"

namespace screen_test {

inline void fresh_screen(int mode = 0) {
  test_support::reset_runtime_flags();
  rt::init_palettes();
  rt::init_fonts();
  rt::init_image_table();
  rt::pending_columns = rt::pending_rows = rt::pending_font = -1;
  rt::page0_is_program_image = false;
  rt::last_active_page = 0;
  rt::set_screen_mode(0, 0, 0, 0, 0, rt::screen_mode_given);
  rt::auto_extend_rows = true;
  if (mode != 0) rt::set_screen_mode(mode, 0, 0, 0, 0, rt::screen_mode_given);
}

// The error recorded since the last call, cleared.
inline int take_error() {
  const int code = rt::pending_error.load();
  rt::pending_error.store(0);
  rt::check_pending.store(0);
  return code;
}

inline rt::image_record& page(int number) { return *rt::image_slot(rt::existing_page_slot(number)); }

}  // namespace screen_test
