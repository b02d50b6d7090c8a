// Raises error 5 on line 58 and, once the user goes on, error 6 on line 60; every box it shows is
// also written to standard output as "BOX <title>|<text>".
#include <cstdio>
#include <string>

#include "runtime/base/errors.h"
#include "runtime/base/threads.h"
#include "runtime/host/dialog/message_box.h"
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
  p.run(57, [] { rt::set_message_box_presenter(logged_box); });
  p.run(58, [] { rt::record_error(5); });
  p.run(59, [] {
    std::printf("WENT ON\n");
    std::fflush(stdout);
  });
  p.run(60, [] { rt::record_error(6); });
  for (;;) p.run(61, [] { rt::sleep_ms(16); });
}

}  // namespace

int main(int argc, char** argv) { return rt::run_process(argc, argv, main_program); }
