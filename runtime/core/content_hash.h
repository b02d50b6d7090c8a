// A 64-bit hash of bytes, the same on every machine: for telling pictures apart (the checkpoints
// of a recorded session, the frames of a replay). Not for security.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

inline constexpr std::uint64_t content_hash_start = 0x9E3779B97F4A7C15ull;

// The hash of `count` bytes, continued from `hash`.
std::uint64_t content_hash(std::uint64_t hash, const void* bytes, std::size_t count);
// The same for one number (as its 8 little-endian bytes).
std::uint64_t content_hash(std::uint64_t hash, std::uint64_t value);

}  // namespace rt
