// The command line's arguments as UTF-8 text.
#pragma once

#include <string>
#include <vector>

namespace rt::os {

// The arguments the process was started with, the program's name first, in UTF-8: `argv` as it is
// on POSIX systems; on Windows the command line read as UTF-16 and converted (`argv` holds the
// code page's text there, in which a name outside it is lost), `argv` only where that fails.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// The whole path of the running executable, in UTF-8; empty when the system does not say.
std::string executable_path();

}  // namespace rt::os
