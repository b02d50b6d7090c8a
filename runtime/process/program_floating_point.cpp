#include "runtime/process/program_floating_point.h"

#include <fenv.h>
#include <signal.h>

#include "runtime/base/errors.h"

namespace rt {

namespace {

void raise_division_by_zero(int) {
  // A critical error: the box is shown and the process ends; this never returns to the fault.
  record_critical_error(critical_error::division_by_zero);
}

}  // namespace

void use_extended_precision() {
#if defined(__x86_64__) || defined(__i386__)
  // x87 control word: precision control 11 (64-bit significand), rounding control 00 (nearest).
  unsigned short control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  control = static_cast<unsigned short>((control & ~0x0F00u) | 0x0300u);
  asm volatile("fldcw %0" : : "m"(control));
#endif
}

void prepare_program_thread_floating_point() {
  use_extended_precision();
  fesetround(FE_TONEAREST);
  struct sigaction action {};
  action.sa_handler = raise_division_by_zero;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_NODEFER;
  sigaction(SIGFPE, &action, nullptr);
}

}  // namespace rt
