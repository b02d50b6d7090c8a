#include "runtime/core/object_list.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "runtime/base/errors.h"
#include "runtime/base/shared_words.h"

namespace rt {

// Layout: a chunk is a header followed by positions 0 to capacity, each one stride long; position
// 0 is never used. A record occupies the first `padded_size` bytes of its position and its 32-bit
// id word follows it. The record size is rounded up to 8 bytes so that every record and every id
// word stays naturally aligned (records hold pointers; id words are read without a lock).
namespace {

constexpr std::size_t chunk_header = 16;  // keeps the positions 16-byte aligned after calloc

struct chunk {
  chunk* next;
};

// Multiplies and adds with an overflow test; false when the result does not fit.
bool checked_size(std::size_t count, std::size_t each, std::size_t extra, std::size_t& result) {
  if (each != 0 && count > (SIZE_MAX - extra) / each) return false;
  result = count * each + extra;
  return true;
}

}  // namespace

struct object_list {
  std::size_t padded_size = 0;  // record size rounded up to 8
  std::size_t stride = 0;       // padded_size + 8: the record, its id word and alignment padding
  bool locked = false;
  std::mutex add_mutex;   // held for the whole of an add (locked form)
  std::mutex free_mutex;  // guards the free-id stack (locked form)

  chunk* first_chunk = nullptr;  // owner of every chunk, in creation order
  chunk* last_chunk = nullptr;
  std::byte* current = nullptr;  // positions of the current chunk (null: the empty first chunk)
  int capacity = 0;              // positions 1 to capacity of the current chunk
  int used = 0;

  // Highest id ever handed out. Writer: list_add (under add_mutex). Readers: any thread.
  std::atomic<int> id_count{0};
  // id -> record address, entries 1 to table_capacity. Writer: list_add. Readers: any thread.
  // Replaced tables are kept until the list is destroyed: a reader that fetched the pointer before
  // a switch may still be reading it however many growths follow (keeping them costs at most as
  // much again as the current table, since each table is half the size of the next).
  std::atomic<std::atomic<std::byte*>*> id_table{nullptr};
  int table_capacity = 0;
  std::vector<std::atomic<std::byte*>*> retired_tables;

  int* free_ids = nullptr;  // stack of removed ids (under free_mutex)
  int free_count = 0;
  int free_capacity = 0;
  int* retired_free_ids = nullptr;
};

namespace {

shared_word<std::uint32_t> id_word(const object_list* list, std::byte* record) {
  return shared_word<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(record + list->padded_size));
}

void report_allocation_failure(const object_list* list) {
  alert("list_add: failed to allocate new buffer, structure size:");
  alert(static_cast<long long>(list->stride));
}

object_list* create(std::size_t record_size, bool locked) {
  object_list* list = new (std::nothrow) object_list;
  if (list == nullptr) return nullptr;
  list->locked = locked;
  std::size_t padded = 0;
  std::size_t stride = 0;
  if (record_size > SIZE_MAX - 16 || !checked_size((record_size + 7) / 8, 8, 0, padded) ||
      !checked_size(1, padded, 8, stride)) {
    // No record of this size can ever be placed; every add will report the failure.
    padded = SIZE_MAX;
    stride = SIZE_MAX;
  }
  list->padded_size = padded;
  list->stride = stride;
  return list;
}

// Makes the next id table (2 x capacity + 2 entries); the old one is kept for readers still on it.
bool grow_id_table(object_list* list) {
  const int new_capacity = 2 * list->table_capacity + 1;
  std::atomic<std::byte*>* old_table = list->id_table.load();
  if (old_table != nullptr) {
    try {
      list->retired_tables.reserve(list->retired_tables.size() + 1);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  auto* table = new (std::nothrow) std::atomic<std::byte*>[static_cast<std::size_t>(new_capacity) + 1];
  if (table == nullptr) return false;
  for (int i = 0; i <= new_capacity; ++i) {
    table[i].store(i <= list->table_capacity && old_table != nullptr ? old_table[i].load() : nullptr,
                   std::memory_order_relaxed);
  }
  if (old_table != nullptr) list->retired_tables.push_back(old_table);  // room reserved above
  list->id_table.store(table, std::memory_order_release);
  list->table_capacity = new_capacity;
  return true;
}

bool grow_free_stack(object_list* list) {
  const int new_capacity = 2 * list->free_capacity + 1;
  int* stack = static_cast<int*>(std::calloc(static_cast<std::size_t>(new_capacity) + 1, sizeof(int)));
  if (stack == nullptr) return false;
  if (list->free_count > 0) std::memcpy(stack, list->free_ids, sizeof(int) * list->free_count);
  std::free(list->retired_free_ids);
  list->retired_free_ids = list->free_ids;
  list->free_ids = stack;
  list->free_capacity = new_capacity;
  return true;
}

// Reuses the most recently removed id, or returns 0 when none is waiting.
int reuse_id(object_list* list) {
  std::unique_lock<std::mutex> guard(list->free_mutex, std::defer_lock);
  if (list->locked) guard.lock();
  if (list->free_count == 0) return 0;
  const int id = list->free_ids[--list->free_count];
  std::byte* record = list->id_table.load()[id].load();
  std::memset(record, 0, list->padded_size);
  id_word(list, record).store(static_cast<std::uint32_t>(id), std::memory_order_release);
  return id;
}

int add_new_record(object_list* list) {
  if (list->used == list->capacity) {
    const std::size_t new_capacity = 2 * static_cast<std::size_t>(list->capacity) + 1;
    std::size_t bytes = 0;
    chunk* fresh = nullptr;
    if (new_capacity <= 0x3fffffff && checked_size(new_capacity + 1, list->stride, chunk_header, bytes) &&
        bytes <= static_cast<std::size_t>(PTRDIFF_MAX)) {
      fresh = static_cast<chunk*>(std::calloc(1, bytes));
    }
    if (fresh == nullptr) {
      report_allocation_failure(list);
      return 0;
    }
    if (list->last_chunk != nullptr) {
      list->last_chunk->next = fresh;
    } else {
      list->first_chunk = fresh;
    }
    list->last_chunk = fresh;
    list->current = reinterpret_cast<std::byte*>(fresh) + chunk_header;
    list->capacity = static_cast<int>(new_capacity);
    list->used = 0;
  }
  const int id = list->id_count.load(std::memory_order_relaxed) + 1;
  if (id > list->table_capacity && !grow_id_table(list)) {
    report_allocation_failure(list);
    return 0;
  }
  std::byte* record = list->current + static_cast<std::size_t>(list->used + 1) * list->stride;
  list->used += 1;
  id_word(list, record).store(static_cast<std::uint32_t>(id), std::memory_order_release);
  list->id_table.load(std::memory_order_relaxed)[id].store(record, std::memory_order_release);
  list->id_count.store(id, std::memory_order_release);
  return id;
}

}  // namespace

object_list* list_create(std::size_t record_size) { return create(record_size, false); }

object_list* list_create_locked(std::size_t record_size) { return create(record_size, true); }

int list_add(object_list* list) {
  if (list == nullptr) return 0;
  std::unique_lock<std::mutex> guard(list->add_mutex, std::defer_lock);
  if (list->locked) guard.lock();
  const int reused = reuse_id(list);
  if (reused != 0) return reused;
  return add_new_record(list);
}

int list_remove(object_list* list, int id) {
  if (list == nullptr) return 0;
  std::unique_lock<std::mutex> guard(list->free_mutex, std::defer_lock);
  if (list->locked) guard.lock();
  if (id < 1 || id > list->id_count.load(std::memory_order_acquire)) return 0;
  std::byte* record = list->id_table.load(std::memory_order_acquire)[id].load(std::memory_order_acquire);
  if (id_word(list, record).load(std::memory_order_acquire) == 0) return 0;
  if (list->free_count == list->free_capacity && !grow_free_stack(list)) {
    // The id cannot be kept for reuse; the record is still removed.
    id_word(list, record).store(0, std::memory_order_release);
    return -1;
  }
  list->free_ids[list->free_count++] = id;
  id_word(list, record).store(0, std::memory_order_release);
  return -1;
}

void* list_get(const object_list* list, int id) {
  if (list == nullptr) return nullptr;
  if (id < 1 || id > list->id_count.load(std::memory_order_acquire)) return nullptr;
  std::byte* record = list->id_table.load(std::memory_order_acquire)[id].load(std::memory_order_acquire);
  if (id_word(list, record).load(std::memory_order_acquire) == 0) return nullptr;
  return record;
}

int list_id_of(const object_list* list, const void* record) {
  if (list == nullptr || record == nullptr) return 0;
  return static_cast<int>(
      id_word(list, static_cast<std::byte*>(const_cast<void*>(record))).load(std::memory_order_acquire));
}

void list_destroy(object_list* list) {
  if (list == nullptr) return;
  for (chunk* c = list->first_chunk; c != nullptr;) {
    chunk* next = c->next;
    std::free(c);
    c = next;
  }
  delete[] list->id_table.load();
  for (std::atomic<std::byte*>* table : list->retired_tables) delete[] table;
  std::free(list->free_ids);
  std::free(list->retired_free_ids);
  delete list;
}

}  // namespace rt
