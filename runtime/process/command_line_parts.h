// What start-up takes from its arguments and its executable: the program's command line and the
// program's directory.
#pragma once

#include <string>
#include <vector>

namespace rt {

// The program's arguments (the host options taken out) joined by single spaces; empty when there
// are none.
std::string join_arguments(const std::vector<std::string>& arguments);

// The directory of an executable's path: the path cut at its last "\", "/" or ":"; a colon stays
// part of the directory ("C:game" gives "C:"), a slash or backslash does not ("/usr/bin/game" gives
// "/usr/bin"; "/game" gives "/"). Empty when the path has no separator.
std::string program_directory_of(const std::string& executable_path);

// The path of the running executable, as the system names it; empty when it cannot be read.
std::string executable_path();

}  // namespace rt
