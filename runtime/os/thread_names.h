// Naming a thread for the system's process tools.
#pragma once

namespace rt::os {

// Names the calling thread (at most 15 bytes are kept on Linux).
void name_this_thread(const char* name);

}  // namespace rt::os
