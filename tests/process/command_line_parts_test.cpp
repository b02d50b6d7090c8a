/*
 * Checks in two tables how program arguments are joined into one string and how a directory is cut
 * from a path.
 */
#include "runtime/process/command_line_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(CommandLineParts, CommandLineJoinsTheProgramArgumentsLeftAfterTheHostOptions) {
  // Nothing is quoted, and an empty last argument still gets its space: "-x", "level 3", "" gives
  // "-x level 3 ".
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{}, ""},
      {{"level"}, "level"},
      {{"-level", "3"}, "-level 3"},
      {{"-x", "level 3", ""}, "-x level 3 "},
  };
  for (const auto& [arguments, joined] : cases) EXPECT_EQ(rt::join_arguments(arguments), joined);
}

TEST(CommandLineParts, TheProgramDirectoryIsCutAtTheLastSeparator) {
  // The cut drops the separator except at the root: "/skellwarden" gives "/".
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

}  // namespace
