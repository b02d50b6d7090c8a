/*
 * Shows a box through the platform and blocks the calling thread until it is answered, with a
 * shared flag held at 1 meanwhile if that thread marked itself beforehand.
 */
#include "runtime/host/dialog/message_box.h"

#include <cstdio>

#include "runtime/host/port/platform.h"
#include "runtime/host/port/window_requests.h"

namespace rt {

std::atomic<int> program_thread_in_message_box{0};

namespace {

// Kept per thread, so a box from another thread neither sets the shared flag nor clears it while
// the program thread still waits.
thread_local bool on_program_thread = false;

}  // namespace

void mark_program_thread() { on_program_thread = true; }

message_answer present_message_box(const std::string& text, const std::string& title, message_style style) {
  if (on_program_thread) program_thread_in_message_box.store(1);
  const message_answer answer = platform().show_message_box(text, title, style);
  if (on_program_thread) program_thread_in_message_box.store(0);
  request_window_raise();
  if (answer == message_answer::failed) std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  return answer;
}

}  // namespace rt
