#include "runtime/process/build_identity.h"

namespace rt {

// The project's name and version, given to this file alone by the build, so that a new version
// rebuilds this file only.
const char* program_name() { return SKELL_BUILD_NAME; }

std::string version_line() { return std::string(SKELL_BUILD_NAME) + " " + SKELL_BUILD_VERSION + "\n"; }

}  // namespace rt
