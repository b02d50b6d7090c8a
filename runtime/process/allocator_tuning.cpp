#include "runtime/process/allocator_tuning.h"

#include <malloc.h>

namespace rt {

// Left to itself the allocator raises the mapping threshold to the size of the largest block
// freed, after which such blocks come from the heap and a few of them stay resident for good
// after the window has been full screen once.
void keep_large_blocks_returnable() {
#ifdef __GLIBC__
  constexpr int large_block_bytes = 256 * 1024;
  mallopt(M_MMAP_THRESHOLD, large_block_bytes);
  mallopt(M_TRIM_THRESHOLD, 4 * large_block_bytes);
#endif
}

}  // namespace rt
