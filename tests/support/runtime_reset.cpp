#include "support/runtime_reset.h"

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/graphics/screen_handover.h"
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
  rt::auto_display.store(1);
  rt::frame_loop_started.store(0);
  rt::screen_changed.store(0);
}

}  // namespace test_support
