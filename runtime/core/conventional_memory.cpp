/*
 * Holds the area as one static array, already zero at load, which clear_conventional_memory wipes
 * again.
 */
#include "runtime/core/conventional_memory.h"

#include <cstring>

namespace rt {

alignas(64) std::uint8_t conventional_memory[conventional_memory_size] = {};

void clear_conventional_memory() { std::memset(conventional_memory, 0, sizeof conventional_memory); }

}  // namespace rt
