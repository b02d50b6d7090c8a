// Waits for a key typed into its window, so that its errors come after the window is shown, then
// raises error 5 on line 58 and, once the user goes on, error 6 on line 60, as e2e_error does;
// every box it shows is also written to standard output as "BOX <title>|<text>", and every key
// read after the boxes as "KEY AFTER THE BOXES".
#include <cstdio>
#include <string>

#include "runtime/base/errors.h"
#include "runtime/base/threads.h"
#include "runtime/core/strings.h"
#include "runtime/host/dialog/message_box.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/process/procedure.h"
#include "runtime/process/startup.h"

namespace {

rt::message_answer logged_box(const std::string& text, const std::string& title, rt::message_style style) {
  std::printf("BOX %s|%s\n", title.c_str(), text.c_str());
  std::fflush(stdout);
  return rt::present_message_box(text, title, style);
}

void main_program() {
  rt::procedure_scope p;
  p.run(56, [] { rt::set_message_box_presenter(logged_box); });
  bool key_typed = false;
  while (!key_typed) {
    p.run(57, [&key_typed] {
      key_typed = !rt::string_view_of(rt::read_key()).empty();
      if (!key_typed) rt::sleep_ms(10);
    });
  }
  p.run(58, [] { rt::record_error(5); });
  p.run(59, [] {
    std::printf("WENT ON\n");
    std::fflush(stdout);
  });
  p.run(60, [] { rt::record_error(6); });
  for (;;) {
    p.run(61, [] {
      if (rt::string_view_of(rt::read_key()).empty()) return rt::sleep_ms(16);
      std::printf("KEY AFTER THE BOXES\n");
      std::fflush(stdout);
    });
  }
}

}  // namespace

int main(int argc, char** argv) { return rt::run_process(argc, argv, main_program); }
