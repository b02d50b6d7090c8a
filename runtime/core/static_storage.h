// Static storage for program variables, and block records that name live memory blocks.
//
// static_alloc hands out the storage of numeric variables, array descriptors and array data,
// stack-fashion: a procedure notes static_mark() when it is entered, allocates what it needs and
// gives all of it back with static_release when it returns.
//
// A block_record names a live block of memory (a procedure's scope, an array's data, an image's
// pixels) by a 64-bit serial, so that whoever holds a reference can tell whether the block still
// exists: the serial is 0 once the record is closed, and a reused record gets a fresh serial.
//
// Program thread only; no locks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

// Storage of `bytes` rounded up to a multiple of 8, 8-byte aligned, contents undefined. When the
// current block is used up a new one is taken (the old one stays allocated); failure is critical
// error 504.
void* static_alloc(std::size_t bytes);

// The next free byte: what a procedure notes on entry and gives to static_release on return.
void* static_mark();

// Gives back everything allocated since `saved` was noted. A pointer outside the current block
// (it was noted before a new block was taken) resets to the current block's start.
void static_release(void* saved);

// Sets static storage up afresh with its first block of 1,048,576 bytes. Start-up calls it once
// (static_alloc and static_mark take the first block themselves if it did not); tests call it to
// start again (the blocks taken before are freed then).
void init_static_storage();

// Kinds of block records.
inline constexpr std::int32_t block_kind_owned = 1;  // the record owns its block (freed on close)
inline constexpr std::int32_t block_kind_scope = 3;  // a procedure's or the main program's scope
inline constexpr std::int32_t block_kind_array = 4;  // an array's data

struct block_record {
  std::uint64_t serial;  // non-zero while the block lives; 0 once the record is closed
  std::int32_t kind;     // block_kind_...; 0 and 2 belong to the raw memory-block operations
  void* owned;           // the block a kind-1 record frees (with std::free) when closed
};

// A record with a fresh serial, made the current record. Its kind is not set: the caller sets it
// right away. Records come from blocks of 10,000 and are reused after closing; failure to get
// memory for them is critical error 506.
block_record* block_record_open();

// Closes `record`: serial 0, a kind-1 record frees its block, and the record is reused later.
// Closing a record that is already closed (serial 0) or null does nothing.
void block_record_close(block_record* record);

// The record opened last.
block_record* current_block_record();

// The serial the next record will be given minus one (the counter starts at 1,073,741,823).
std::uint64_t block_serial_counter();

}  // namespace rt
