/*
 * Folds the input into the hash eight bytes at a time, then the leftover bytes, then the length.
 * Those last two steps run on every call, so hashing in two pieces differs from hashing the whole
 * at once.
 */
#include "runtime/core/content_hash.h"

#include <bit>
#include <cstring>

namespace rt {

namespace {

constexpr std::uint64_t multiplier_1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t multiplier_2 = 0xC2B2AE3D27D4EB4Full;

std::uint64_t mix(std::uint64_t hash, std::uint64_t word) {
  return std::rotl(hash ^ (word * multiplier_2), 31) * multiplier_1;
}

}  // namespace

std::uint64_t content_hash(std::uint64_t hash, const void* bytes, std::size_t count) {
  static_assert(std::endian::native == std::endian::little, "words are read as little-endian");
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, p + i, 8);
    hash = mix(hash, word);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, p + i, count - i);
  // At most 7 bytes are left, so the top byte is free for their number: 11 bytes give one full
  // word and a tail marked 3.
  hash = mix(hash, tail ^ (static_cast<std::uint64_t>(count - i) << 56));
  // The length, so that trailing zero bytes still count.
  return mix(hash, count) ^ (hash >> 29);
}

std::uint64_t content_hash(std::uint64_t hash, std::uint64_t value) { return content_hash(hash, &value, sizeof value); }

}  // namespace rt
