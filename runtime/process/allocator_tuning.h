// How the process asks the allocator to treat its large blocks.
#pragma once

namespace rt {

// Large blocks (frames, window-sized buffers, big images) come from their own mappings and go
// back to the system when freed. The first thing start-up does.
void keep_large_blocks_returnable();

}  // namespace rt
