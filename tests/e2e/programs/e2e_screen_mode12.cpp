// Switches to the 640 by 480, 16-colour graphics mode 12 as its first statement, then idles.
#include "runtime/base/threads.h"
#include "runtime/graphics/screen_mode.h"
#include "runtime/process/procedure.h"
#include "runtime/process/startup.h"

namespace {

void main_program() {
  rt::procedure_scope p;
  p.run(1, [] { rt::set_screen_mode(12, 0, 0, 0, 0, rt::screen_mode_given); });
  for (;;) p.run(2, [] { rt::sleep_ms(16); });
}

}  // namespace

int main(int argc, char** argv) { return rt::run_process(argc, argv, main_program); }
