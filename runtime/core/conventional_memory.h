// The area that stands for a real-mode PC's first megabyte.
//
// It is zero-filled at start-up and holds, at fixed offsets, the keyboard's key buffer (offsets
// 0x41A to 0x43D, written by the keyboard code) and the conventional string pool (the 65,536
// bytes from offset 1,280). Each user documents how it shares its bytes between threads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

inline constexpr std::size_t conventional_memory_size = 1'114'099;

// Offset and size of the conventional string pool inside conventional_memory.
inline constexpr std::size_t conventional_pool_offset = 1'280;
inline constexpr std::size_t conventional_pool_size = 65'536;

alignas(64) extern std::uint8_t conventional_memory[conventional_memory_size];

// Sets every byte of conventional_memory to 0 (start-up, before the other threads exist).
void clear_conventional_memory();

}  // namespace rt
