// The program thread's floating point: set up once, before the program's first statement.
#pragma once

namespace rt {

// x87 precision control at 64 bits, rounding to nearest, and the floating-point exception signal
// raising critical error 11 ("Division by zero").
void prepare_program_thread_floating_point();

// Its first part alone, for the calling thread: the x87 unit's precision control at 64 bits and
// rounding to nearest (nothing where there is no x87 unit). Tests that compare with the program
// thread's long double arithmetic compute under it.
void use_extended_precision();

}  // namespace rt
