// The build's name and version, as the build system names the project: the game names itself by
// them in its messages, its settings folder and its recordings.
#pragma once

#include <string>

namespace rt {

// The build's name: "skellwarden".
const char* program_name();

// "skellwarden 1.2.3\n": the name and version this build was made with.
std::string version_line();

}  // namespace rt
