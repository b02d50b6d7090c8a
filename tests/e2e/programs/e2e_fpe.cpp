// Divides an integer by zero on the program thread: the floating-point exception signal.
#include "runtime/base/threads.h"
#include "runtime/process/procedure.h"
#include "runtime/process/startup.h"

namespace {

volatile int zero = 0;
volatile int result = 0;

void main_program() {
  rt::procedure_scope p;
  p.run(1, [] { rt::sleep_ms(300); });
  p.run(2, [] { result = 7 / zero; });
  for (;;) p.run(3, [] { rt::sleep_ms(16); });
}

}  // namespace

int main(int argc, char** argv) { return rt::run_process(argc, argv, main_program); }
