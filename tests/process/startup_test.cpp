/*
 * Checks the steps between the host's start and the program's own code: joining the leftover
 * arguments, finding the program's folder, and preparing the thread's floating point and its
 * division error. The last check ends its process, so it runs as a death test.
 */
#include "runtime/process/startup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(Startup, CommandLineJoinsTheProgramArgumentsLeftAfterTheHostOptions) {
  // Arguments are joined by single spaces without quoting, so an empty last one still leaves a
  // space at the end.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{}, ""},
      {{"level"}, "level"},
      {{"-level", "3"}, "-level 3"},
      {{"-x", "level 3", ""}, "-x level 3 "},
  };
  for (const auto& [arguments, joined] : cases) EXPECT_EQ(rt::join_arguments(arguments), joined);
}

// Both kinds of slash and a drive's colon separate; the colon and a root slash are kept, and a
// bare name gives an empty folder.
TEST(Startup, TheProgramDirectoryIsCutAtTheLastSeparator) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/local/games/skellwarden", "/usr/local/games"},
      {"C:\\games\\skell.exe", "C:\\games"},
      {"C:skell.exe", "C:"},
      {"/skellwarden", "/"},
      {"skellwarden", ""},
      {"", ""},
  };
  for (const auto& [path, directory] : cases) EXPECT_EQ(rt::program_directory_of(path), directory) << path;
}

#if defined(__x86_64__) || defined(__i386__)
TEST(Startup, TheProgramThreadComputesWith64BitPrecisionRoundingToNearest) {
  rt::prepare_program_thread_floating_point();
  unsigned short control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  EXPECT_EQ(control & 0x0300u, 0x0300u);  // precision control: 64-bit significand
  EXPECT_EQ(control & 0x0C00u, 0u);       // rounding control: nearest
}
#endif

TEST(StartupDeathTest, ADivisionByZeroOnTheProgramThreadIsCriticalError11) {
  // This style starts the test binary anew for the child instead of only forking.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        rt::prepare_program_thread_floating_point();
        raise(SIGFPE);  // the signal an integer division by zero raises (e2e_fpe divides for real)
      },
      ::testing::ExitedWithCode(2), "Critical Error: Division by zero");
}

}  // namespace
