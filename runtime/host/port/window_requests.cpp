#include "runtime/host/port/window_requests.h"

#include <atomic>

#include "runtime/host/port/platform.h"

namespace rt {

namespace {

// 1 when a frame waits to be presented. Writers: request_presentation (the frame thread, or any
// thread freeing hardware images) sets it, the window thread takes it. Reader: the window thread.
std::atomic<int> presentation_requested{0};
// 1 when the window should be raised. Writers: request_window_raise (any thread, after a message
// box closed) sets it, the window thread takes it. Reader: the window thread.
std::atomic<int> raise_requested{0};

}  // namespace

void request_presentation() {
  if (presentation_requested.exchange(1) == 0) platform().wake();
}

void request_window_raise() {
  raise_requested.store(1);
  platform().wake();
}

bool take_presentation_request() { return presentation_requested.exchange(0) != 0; }

bool take_raise_request() { return raise_requested.exchange(0) != 0; }

}  // namespace rt
