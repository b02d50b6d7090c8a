// The storage behind the string type: descriptors, the heap, the conventional pool and the three
// reference lists. Shared by the string sources and read by their tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/core/conventional_memory.h"
#include "runtime/core/strings.h"

namespace rt::strings {

inline constexpr std::int32_t descriptors_per_block = 65'536;
inline constexpr std::size_t first_free_stack_capacity = 65'536;
inline constexpr std::size_t first_heap_size = 1'048'576;
inline constexpr std::int32_t first_list_capacity = 65'535;
inline constexpr std::size_t heap_spare_bytes = 32;
inline constexpr std::uint32_t conventional_first_byte = 256;    // bytes 0..255 are reserved
inline constexpr std::uint32_t conventional_first_top = 65'528;  // the 8 bytes above are reserved

// A list of references with room for capacity + 1 slots; a hole is null.
struct reference_list {
  string_desc** slots = nullptr;
  std::int32_t count = 0;
  std::int32_t capacity = 0;
};

struct pools {
  bool ready = false;

  // Descriptors: blocks of descriptors_per_block, and the stack of freed ones.
  std::vector<string_desc*> descriptor_blocks;
  std::int32_t block_handed_out = descriptors_per_block;
  string_desc** free_stack = nullptr;
  std::size_t free_count = 0;
  std::size_t free_capacity = 0;

  // The heap: one buffer, its size and its used mark.
  std::uint8_t* heap = nullptr;
  std::size_t heap_size = 0;
  std::size_t heap_used = 0;
  reference_list heap_list;

  // The conventional pool: used mark (bytes grow upward) and top mark (entries grow downward),
  // both offsets from the pool's start.
  std::uint32_t conventional_used = conventional_first_byte;
  std::uint32_t conventional_top = conventional_first_top;
  reference_list conventional_list;

  // Live temporaries; slot 0 is never used, so the count starts at 1.
  reference_list temporaries{nullptr, 1, 0};

  // How often the pools were compacted and the heap grew (for tests and measurements).
  std::uint64_t heap_compactions = 0;
  std::uint64_t heap_growths = 0;
  std::uint64_t conventional_compactions = 0;
};

extern pools state;

inline std::uint8_t* conventional_pool() { return conventional_memory + conventional_pool_offset; }

// Sets the storage up on first use (without clearing conventional_memory).
void ensure_ready();

// A heap temporary that an operation may change in its own bytes.
inline bool is_heap_temporary(const string_desc* s) {
  return s->temporary != 0 && s->fixed_length == 0 && s->read_only == 0 && s->in_conventional == 0;
}

// Frees `s` if it is a temporary.
inline void free_if_temporary(string_desc* s) {
  if (s->temporary != 0) string_free(s);
}

// A new heap temporary holding a copy of `length` bytes at `offset` of `s`, read after the heap
// made room. The caller frees `s` if it was a temporary.
string_desc* temporary_copy(const string_desc* s, std::int32_t offset, std::int32_t length);

// Rewrites a string's conventional entry (length, offset of the bytes) if it has one.
void write_entry(string_desc* s);

}  // namespace rt::strings
