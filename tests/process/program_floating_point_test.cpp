#include "runtime/process/program_floating_point.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

#if defined(__x86_64__) || defined(__i386__)
TEST(ProgramFloatingPoint, TheProgramThreadComputesWith64BitPrecisionRoundingToNearest) {
  rt::prepare_program_thread_floating_point();
  unsigned short control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  EXPECT_EQ(control & 0x0300u, 0x0300u);  // precision control: 64-bit significand
  EXPECT_EQ(control & 0x0C00u, 0u);       // rounding control: nearest
}
#endif

TEST(ProgramFloatingPointDeathTest, ADivisionByZeroOnTheProgramThreadIsCriticalError11) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        rt::prepare_program_thread_floating_point();
        raise(SIGFPE);  // the signal an integer division by zero raises (e2e_fpe divides for real)
      },
      ::testing::ExitedWithCode(2), "Critical Error: Division by zero");
}

}  // namespace
