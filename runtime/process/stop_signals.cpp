#include "runtime/process/stop_signals.h"

#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/os/stop_requests.h"

namespace rt {

namespace {

// Both words are lock-free atomics, so loading and storing them is safe in a signal handler.
static_assert(std::atomic<int>::is_always_lock_free);

void stop_requested() { stop_signal_received(0); }

}  // namespace

void stop_signal_received(int) {
  close_request.store(1);
  if (frame_loop_started.load() == 0) os::exit_at_once(exit_code_ok);
}

void install_stop_signal_handlers() { os::on_stop_request(stop_requested); }

}  // namespace rt
