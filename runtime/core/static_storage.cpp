#include "runtime/core/static_storage.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "runtime/base/errors.h"

namespace rt {

namespace {

constexpr std::size_t first_block_bytes = 1'048'576;

// The current block of static storage (program thread only).
struct storage_block {
  std::uint8_t* start = nullptr;
  std::uint8_t* end = nullptr;
  std::uint8_t* next_free = nullptr;
};
storage_block current;
// Every block taken: older ones still hold the variables of the procedures that made them. The
// lists here are never destroyed, so the blocks stay reachable until the process ends.
std::vector<void*>& blocks = *new std::vector<void*>;

// Allocates a block of `bytes` and makes it current; failure is critical error 504.
void take_block(std::size_t bytes) {
  void* memory = std::malloc(bytes);
  if (memory == nullptr) record_critical_error(critical_error::static_block);
  try {
    blocks.push_back(memory);
  } catch (const std::bad_alloc&) {
    record_critical_error(critical_error::static_block);
  }
  current.start = static_cast<std::uint8_t*>(memory);
  current.end = current.start + bytes;
  current.next_free = current.start;
}

void ensure_first_block() {
  if (current.start == nullptr) take_block(first_block_bytes);
}

}  // namespace

void init_static_storage() {
  for (void* block : blocks) std::free(block);
  blocks.clear();
  take_block(first_block_bytes);
}

void* static_alloc(std::size_t bytes) {
  ensure_first_block();
  const std::size_t block_bytes = static_cast<std::size_t>(current.end - current.start);
  // A request no block could ever hold is the same failure as running out of memory.
  if (bytes > SIZE_MAX / 4 || block_bytes > SIZE_MAX / 4) record_critical_error(critical_error::static_block);
  const std::size_t rounded = (bytes + 7) & ~std::size_t{7};
  const std::size_t room = static_cast<std::size_t>(current.end - current.next_free);
  if (rounded < room) {
    std::uint8_t* result = current.next_free;
    current.next_free += rounded;
    return result;
  }
  // The allocation would reach the end: take a new block (the old one stays allocated).
  take_block(rounded + 2 * block_bytes);
  current.next_free += rounded;
  return current.start;
}

void* static_mark() {
  ensure_first_block();
  return current.next_free;
}

void static_release(void* saved) {
  ensure_first_block();
  std::uint8_t* pointer = static_cast<std::uint8_t*>(saved);
  // Compared as addresses: the saved pointer may belong to an older block.
  const auto address = reinterpret_cast<std::uintptr_t>(pointer);
  if (address >= reinterpret_cast<std::uintptr_t>(current.start) &&
      address <= reinterpret_cast<std::uintptr_t>(current.end)) {
    current.next_free = pointer;
  } else {
    current.next_free = current.start;
  }
}

// ---- Block records ----

namespace {

constexpr std::size_t records_per_block = 10'000;
constexpr std::size_t first_free_stack_capacity = 1'000;

// Program thread only.
std::vector<block_record*>& record_blocks = *new std::vector<block_record*>;  // none is returned
block_record* record_block = nullptr;                                         // the block records are handed out from
std::size_t records_handed_out = records_per_block;  // from record_block; full means take another
std::vector<block_record*>& free_records = *new std::vector<block_record*>;  // closed, reused LIFO
block_record* current_record = nullptr;
std::uint64_t serial_counter = 1'073'741'823;

void push_free_record(block_record* record) {
  if (free_records.capacity() == 0) {
    try {
      free_records.reserve(first_free_stack_capacity);
    } catch (const std::bad_alloc&) {
      record_critical_error(critical_error::block_record);
    }
  } else if (free_records.size() == free_records.capacity()) {
    try {
      free_records.reserve(free_records.capacity() * 2);
    } catch (const std::bad_alloc&) {
      record_critical_error(critical_error::block_record);
    }
  }
  free_records.push_back(record);
}

}  // namespace

block_record* block_record_open() {
  block_record* record;
  if (!free_records.empty()) {
    record = free_records.back();
    free_records.pop_back();
  } else {
    if (records_handed_out == records_per_block) {
      // The old block stays allocated: its records are in use or on the free stack.
      record_block = static_cast<block_record*>(std::calloc(records_per_block, sizeof(block_record)));
      if (record_block == nullptr) record_critical_error(critical_error::block_record);
      try {
        record_blocks.push_back(record_block);
      } catch (const std::bad_alloc&) {
        record_critical_error(critical_error::block_record);
      }
      records_handed_out = 0;
    }
    record = &record_block[records_handed_out++];
  }
  record->serial = ++serial_counter;
  current_record = record;
  return record;
}

void block_record_close(block_record* record) {
  if (record == nullptr || record->serial == 0) return;
  record->serial = 0;
  if (record->kind == block_kind_owned) {
    std::free(record->owned);
    record->owned = nullptr;
  }
  push_free_record(record);
}

block_record* current_block_record() { return current_record; }

std::uint64_t block_serial_counter() { return serial_counter; }

}  // namespace rt
