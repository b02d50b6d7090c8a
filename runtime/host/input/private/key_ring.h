// The key buffer ring inside conventional_memory: one producer (key_pressed, under the
// keyboard's mutex) and one consumer (read_key on the program thread).
//
// buffer_head and buffer_tail are the little-endian words at 0x41A and 0x41C, holding slot
// offsets 30..60 from 0x400. Each is written by one side only and published with
// release/acquire through shared_word (std::atomic_ref): the producer writes a slot's two bytes before it
// moves buffer_tail past them, and the consumer reads them before it moves buffer_head on.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

#include "runtime/base/shared_words.h"
#include "runtime/core/conventional_memory.h"

namespace rt::key_ring {

// Offsets in conventional_memory of the key buffer, in the layout of the classic PC keyboard
// buffer: head and tail are little-endian words holding byte offsets 30..60 from 0x400; the
// sixteen two-byte slots (character code, scan code) lie at 0x41E..0x43D, one always left empty.
inline constexpr std::uint32_t key_buffer_base = 0x400;
inline constexpr std::uint32_t buffer_head_offset = 0x41A;
inline constexpr std::uint32_t buffer_tail_offset = 0x41C;
inline constexpr int key_buffer_first_slot = 30;
inline constexpr int key_buffer_end_slot = 62;  // wraps back to 30
inline constexpr int key_buffer_capacity = 15;

static_assert(std::endian::native == std::endian::little,
              "the key buffer's head and tail are little-endian words in conventional_memory");
static_assert(buffer_head_offset % alignof(std::uint16_t) == 0 && buffer_tail_offset % alignof(std::uint16_t) == 0);
// Whatever a head or tail word holds, the slot it names lies inside conventional_memory.
static_assert(key_buffer_base + 0xFFFF + 2 <= conventional_memory_size);

struct key_pair {
  std::uint8_t character;
  std::uint8_t scan;
};

// buffer_head, the next slot to read. Writer: the consumer (pop) and reset. Readers: the
// producer (push, acquire: the slot it is about to reuse has been read) and count.
inline shared_word<std::uint16_t> head_word() {
  return shared_word<std::uint16_t>(*reinterpret_cast<std::uint16_t*>(conventional_memory + buffer_head_offset));
}

// buffer_tail, the next slot to write. Writer: the producer (push) and reset. Readers: the
// consumer (pop, acquire: the slot's bytes are written) and count.
inline shared_word<std::uint16_t> tail_word() {
  return shared_word<std::uint16_t>(*reinterpret_cast<std::uint16_t*>(conventional_memory + buffer_tail_offset));
}

inline std::uint16_t next_slot(std::uint16_t slot) {
  const int next = slot + 2;
  return static_cast<std::uint16_t>(next >= key_buffer_end_slot ? key_buffer_first_slot : next);
}

inline std::uint8_t* slot_bytes(std::uint16_t slot) { return conventional_memory + key_buffer_base + slot; }

// head = tail = 30: empty. Start-up, before the other threads use the ring.
inline void reset() {
  head_word().store(key_buffer_first_slot, std::memory_order_release);
  tail_word().store(key_buffer_first_slot, std::memory_order_release);
}

// Producer: appends the pair, or returns false (the pair is dropped) when 15 keys wait.
inline bool push(key_pair pair) {
  const std::uint16_t tail = tail_word().load(std::memory_order_relaxed);
  const std::uint16_t next = next_slot(tail);
  if (next == head_word().load(std::memory_order_acquire)) return false;
  std::uint8_t* bytes = slot_bytes(tail);
  bytes[0] = pair.character;
  bytes[1] = pair.scan;
  tail_word().store(next, std::memory_order_release);
  return true;
}

// Consumer: takes the oldest pair; false when the ring is empty.
inline bool pop(key_pair& pair) {
  const std::uint16_t head = head_word().load(std::memory_order_relaxed);
  if (head == tail_word().load(std::memory_order_acquire)) return false;
  const std::uint8_t* bytes = slot_bytes(head);
  pair = {bytes[0], bytes[1]};
  head_word().store(next_slot(head), std::memory_order_release);
  return true;
}

// Keys waiting (0..15); a snapshot for any thread.
inline int count() {
  const int head = head_word().load(std::memory_order_acquire);
  const int tail = tail_word().load(std::memory_order_acquire);
  const int ring_bytes = key_buffer_end_slot - key_buffer_first_slot;
  return (((tail - head) % ring_bytes + ring_bytes) % ring_bytes) / 2;
}

}  // namespace rt::key_ring
