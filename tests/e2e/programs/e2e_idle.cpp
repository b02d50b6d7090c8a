// A program that only passes its statement checks: the window, the close button and the exit.
#include "runtime/base/threads.h"
#include "runtime/process/procedure.h"
#include "runtime/process/startup.h"

namespace {

void main_program() {
  rt::procedure_scope p;
  for (;;) p.run(10, [] { rt::sleep_ms(16); });
}

}  // namespace

int main(int argc, char** argv) { return rt::run_process(argc, argv, main_program); }
