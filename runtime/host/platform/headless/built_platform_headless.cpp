// The headless platform as the build's own (-DSKELL_PLATFORM=headless): see headless_platform.cpp
// for what it does not do.
#include "runtime/host/platform/headless/headless_platform.h"

namespace rt {

const host_platform& built_platform() { return headless::headless_platform(); }

}  // namespace rt
