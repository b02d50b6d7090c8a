// The program thread's floating point: set up once, before the program's first statement.
#pragma once

namespace rt {

// x87 precision control at 64 bits, rounding to nearest, and the floating-point exception signal
// raising critical error 11 ("Division by zero").
void prepare_program_thread_floating_point();

}  // namespace rt
