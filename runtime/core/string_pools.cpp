// Descriptors, the string heap, the conventional pool, the reference lists, and the operations
// that make, free, assign and release strings.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/base/errors.h"
#include "runtime/core/private/string_pools.h"

namespace rt {

string_desc* nothing_string = nullptr;
string_desc* one_space_string = nullptr;

namespace strings {

pools state;

namespace {

// A freed descriptor is marked so that a second free of it does nothing.
constexpr std::int32_t freed_length = -1;

// Storage that is filled from one end to the other before any of it is used again: the heap
// (its bytes are handed out bottom up until it is compacted at the top) and the two pool lists
// (an entry is appended for each string until the list is full and compacted). A program that
// keeps making strings uses all of it within its first minutes, so it is written whole when made
// or grown: resident from the start, rather than the program's memory creeping up a page at a
// time for as long as that first round takes. One byte a page is read and written back; a memset
// of zeros could be merged into the allocation, which leaves fresh pages untouched.
void make_resident(void* memory, std::size_t bytes) {
  constexpr std::size_t smallest_page = 4096;
  auto* byte = static_cast<volatile std::uint8_t*>(memory);
  for (std::size_t i = 0; i < bytes; i += smallest_page) byte[i] = byte[i];
}

void release_storage() {
  for (string_desc* block : state.descriptor_blocks) std::free(block);
  std::free(state.free_stack);
  std::free(state.heap);
  std::free(state.heap_list.slots);
  std::free(state.conventional_list.slots);
  std::free(state.temporaries.slots);
  state = pools{};
}

void make_list(reference_list& list, std::int32_t first_count, critical_error failure, bool fills_up) {
  const std::size_t slots = static_cast<std::size_t>(first_list_capacity) + 1;
  list.slots = static_cast<string_desc**>(std::calloc(slots, sizeof(string_desc*)));
  if (list.slots == nullptr) record_critical_error(failure);
  if (fills_up) make_resident(list.slots, slots * sizeof(string_desc*));
  list.count = first_count;
  list.capacity = first_list_capacity;
}

void set_up() {
  release_storage();
  state.free_stack = static_cast<string_desc**>(std::malloc(first_free_stack_capacity * sizeof(string_desc*)));
  if (state.free_stack == nullptr) record_critical_error(critical_error::string_free_stack);
  state.free_capacity = first_free_stack_capacity;
  state.heap = static_cast<std::uint8_t*>(std::malloc(first_heap_size));
  if (state.heap == nullptr) record_critical_error(critical_error::string_heap_growth);
  state.heap_size = first_heap_size;
  make_resident(state.heap, first_heap_size);
  make_list(state.heap_list, 0, critical_error::heap_list_growth, true);
  make_list(state.conventional_list, 0, critical_error::conventional_list_growth, true);
  make_list(state.temporaries, 1, critical_error::temporaries_list_growth, false);
  state.ready = true;

  nothing_string = string_new_conventional(0, false);
  one_space_string = string_new_conventional(1, false);
  one_space_string->data[0] = ' ';
}

// ---- Descriptors ----

string_desc* take_descriptor() {
  string_desc* d;
  if (state.free_count > 0) {
    d = state.free_stack[--state.free_count];
  } else {
    if (state.block_handed_out == descriptors_per_block) {
      auto* block = static_cast<string_desc*>(std::calloc(descriptors_per_block, sizeof(string_desc)));
      if (block == nullptr) record_critical_error(critical_error::string_descriptor_block);
      state.descriptor_blocks.push_back(block);
      state.block_handed_out = 0;
    }
    d = &state.descriptor_blocks.back()[state.block_handed_out++];
  }
  *d = string_desc{};
  return d;
}

void give_back_descriptor(string_desc* d) {
  if (state.free_count == state.free_capacity) {
    const std::size_t capacity = state.free_capacity * 2;
    auto* grown = static_cast<string_desc**>(std::realloc(state.free_stack, capacity * sizeof(string_desc*)));
    if (grown == nullptr) record_critical_error(critical_error::string_free_stack);
    state.free_stack = grown;
    state.free_capacity = capacity;
  }
  d->data = nullptr;
  d->length = freed_length;
  state.free_stack[state.free_count++] = d;
}

// ---- Lists ----

// Drops the holes, keeping the order, and rewrites each moved string's list_index.
void compact_list(reference_list& list) {
  std::int32_t write = 0;
  for (std::int32_t read = 0; read < list.count; ++read) {
    string_desc* s = list.slots[read];
    if (s == nullptr) continue;
    list.slots[write] = s;
    s->list_index = write;
    ++write;
  }
  list.count = write;
}

// Appends `s` at slot count and returns the slot. A full pool list is first compacted; when that
// leaves it at least half full, or for the temporaries list, the capacity doubles.
std::int32_t append(reference_list& list, string_desc* s, bool compactable, critical_error failure) {
  if (list.count > list.capacity) {
    if (compactable) compact_list(list);
    if (!compactable || list.count >= list.capacity / 2) {
      const std::int64_t capacity = static_cast<std::int64_t>(list.capacity) * 2;
      if (capacity > INT32_MAX - 1) record_critical_error(failure);
      auto* grown = static_cast<string_desc**>(
          std::realloc(list.slots, (static_cast<std::size_t>(capacity) + 1) * sizeof(string_desc*)));
      if (grown == nullptr) record_critical_error(failure);
      if (compactable) {
        make_resident(grown + list.capacity + 1,
                      static_cast<std::size_t>(capacity - list.capacity) * sizeof(string_desc*));
      }
      list.slots = grown;
      list.capacity = static_cast<std::int32_t>(capacity);
    }
  }
  list.slots[list.count] = s;
  return list.count++;
}

void register_temporary(string_desc* s) {
  s->temporary_index = append(state.temporaries, s, false, critical_error::temporaries_list_growth);
  s->temporary = 1;
}

reference_list& list_of(const string_desc* s) {
  return s->in_conventional != 0 ? state.conventional_list : state.heap_list;
}

// Whether `s` is referred to by its own slot of its pool's list.
bool listed(const string_desc* s) {
  const reference_list& list = list_of(s);
  return s->list_index >= 0 && s->list_index < list.count && list.slots[s->list_index] == s;
}

// ---- The heap ----

std::size_t heap_offset(const std::uint8_t* p) { return static_cast<std::size_t>(p - state.heap); }

// Compacts the heap (moving only strings more than 32 bytes beyond the previous one's end) and
// grows it when the needed bytes plus twice the used bytes do not fit comfortably.
void make_heap_room(std::size_t needed) {
  ++state.heap_compactions;
  if (state.heap_list.count > 0) {
    std::uint8_t* write = state.heap;
    for (std::int32_t i = 0; i < state.heap_list.count; ++i) {
      string_desc* s = state.heap_list.slots[i];
      if (s == nullptr) continue;
      if (s->data > write + heap_spare_bytes) {
        std::memmove(write, s->data, static_cast<std::size_t>(s->length));
        s->data = write;
      }
      write = s->data + s->length;
    }
    state.heap_used = heap_offset(write);
  }
  if (needed + 2 * state.heap_used + heap_spare_bytes < state.heap_size) return;

  ++state.heap_growths;
  const std::size_t size = needed + 2 * state.heap_size;
  const auto old_start = reinterpret_cast<std::uintptr_t>(state.heap);
  auto* grown = static_cast<std::uint8_t*>(std::realloc(state.heap, size));
  if (grown == nullptr) record_critical_error(critical_error::string_heap_growth);
  make_resident(grown + state.heap_size, size - state.heap_size);
  state.heap = grown;
  state.heap_size = size;
  for (std::int32_t i = 0; i < state.heap_list.count; ++i) {
    string_desc* s = state.heap_list.slots[i];
    if (s == nullptr) continue;
    s->data = grown + (reinterpret_cast<std::uintptr_t>(s->data) - old_start);
  }
}

// ---- The conventional pool ----

std::uint32_t pool_offset(const std::uint8_t* p) { return static_cast<std::uint32_t>(p - conventional_pool()); }

void compact_conventional(std::uint32_t needed) {
  std::uint8_t* pool = conventional_pool();
  std::uint32_t write = conventional_first_byte;
  ++state.conventional_compactions;
  for (std::int32_t i = 0; i < state.conventional_list.count; ++i) {
    string_desc* s = state.conventional_list.slots[i];
    if (s == nullptr) continue;
    if (s->data != pool + write) {
      std::memmove(pool + write, s->data, static_cast<std::size_t>(s->length));
      s->data = pool + write;
      write_entry(s);
    }
    write += static_cast<std::uint32_t>(s->length);
  }
  state.conventional_used = write;
  if (static_cast<std::uint64_t>(state.conventional_used) + needed > state.conventional_top) {
    record_critical_error(critical_error::conventional_pool_full);
  }
}

}  // namespace

void ensure_ready() {
  if (!state.ready) set_up();
}

void write_entry(string_desc* s) {
  if (s->conventional_entry == nullptr) return;
  const auto length = static_cast<std::uint16_t>(s->length);
  const auto offset = static_cast<std::uint16_t>(pool_offset(s->data));
  s->conventional_entry[0] = static_cast<std::uint8_t>(length);
  s->conventional_entry[1] = static_cast<std::uint8_t>(length >> 8);
  s->conventional_entry[2] = static_cast<std::uint8_t>(offset);
  s->conventional_entry[3] = static_cast<std::uint8_t>(offset >> 8);
}

string_desc* temporary_copy(const string_desc* s, std::int32_t offset, std::int32_t length) {
  string_desc* copy = string_new(length, true);
  if (length > 0) std::memcpy(copy->data, s->data + offset, static_cast<std::size_t>(length));
  return copy;
}

}  // namespace strings

using namespace strings;

void init_strings() {
  clear_conventional_memory();
  set_up();
}

string_desc* string_new(std::int32_t length, bool temporary) {
  ensure_ready();
  if (length < 0) length = 0;
  const std::size_t needed = static_cast<std::size_t>(length) + heap_spare_bytes;
  if (state.heap_used + needed > state.heap_size) make_heap_room(needed);
  string_desc* s = take_descriptor();
  s->length = length;
  s->data = state.heap + state.heap_used;
  state.heap_used += needed;
  s->list_index = append(state.heap_list, s, true, critical_error::heap_list_growth);
  if (temporary) register_temporary(s);
  return s;
}

string_desc* string_new_conventional(std::int32_t length, bool temporary) {
  ensure_ready();
  if (length < 0) length = 0;
  const auto needed = static_cast<std::uint32_t>(length);
  if (static_cast<std::uint64_t>(state.conventional_used) + needed > state.conventional_top) {
    compact_conventional(needed);
  }
  string_desc* s = take_descriptor();
  s->length = length;
  s->data = conventional_pool() + state.conventional_used;
  state.conventional_used += needed;
  s->in_conventional = 1;
  s->list_index = append(state.conventional_list, s, true, critical_error::conventional_list_growth);
  if (temporary) {
    register_temporary(s);
  } else {
    state.conventional_top -= 4;
    if (state.conventional_top < state.conventional_used) record_critical_error(critical_error::conventional_entries);
    s->conventional_entry = conventional_pool() + state.conventional_top;
    s->conventional_entry_offset = static_cast<std::uint16_t>(state.conventional_top);
    write_entry(s);
  }
  return s;
}

namespace {

string_desc* read_only_temporary(const void* bytes, std::int32_t length) {
  string_desc* s = take_descriptor();
  s->data = static_cast<std::uint8_t*>(const_cast<void*>(bytes));
  s->length = bytes != nullptr && length > 0 ? length : 0;
  s->read_only = 1;
  register_temporary(s);
  return s;
}

}  // namespace

string_desc* string_from_text(const char* text) {
  ensure_ready();
  if (error_pending()) return nothing_string;
  const std::size_t length = text != nullptr ? std::strlen(text) : 0;
  return read_only_temporary(text, static_cast<std::int32_t>(std::min<std::size_t>(length, INT32_MAX)));
}

string_desc* string_from_literal(const void* bytes, std::int32_t length) {
  ensure_ready();
  if (error_pending()) return nothing_string;
  return read_only_temporary(bytes, length);
}

string_desc* string_fixed(void* bytes, std::int32_t length) {
  ensure_ready();
  string_desc* s = take_descriptor();
  s->data = static_cast<std::uint8_t*>(bytes);
  s->length = bytes != nullptr && length > 0 ? length : 0;
  s->fixed_length = 1;
  return s;
}

string_desc* string_make_temporary(string_desc* s) {
  if (s == nullptr || s->length < 0 || s->temporary != 0) return s;
  if (s == nothing_string || s == one_space_string) return s;
  register_temporary(s);
  return s;
}

void string_free(string_desc* s) {
  if (s == nullptr || s->length == freed_length) return;
  if (s == nothing_string || s == one_space_string) return;
  s->record_link = nullptr;  // no file record buffer refers to it any more

  if (s->temporary_index != 0) {
    reference_list& temporaries = state.temporaries;
    // release_temporaries lowers the count before it frees the string of that slot.
    if (s->temporary_index <= temporaries.capacity && temporaries.slots[s->temporary_index] == s) {
      temporaries.slots[s->temporary_index] = nullptr;
      while (temporaries.count > 1 && temporaries.slots[temporaries.count - 1] == nullptr) --temporaries.count;
    }
  }

  if (s->fixed_length == 0 && s->read_only == 0 && listed(s)) {
    reference_list& list = list_of(s);
    list.slots[s->list_index] = nullptr;
    if (s->in_conventional != 0) {
      // Only compaction reclaims conventional bytes; the entry stays until the procedure that
      // made it returns.
      if (s->list_index == list.count - 1) --list.count;
    } else {
      while (list.count > 0 && list.slots[list.count - 1] == nullptr) --list.count;
      if (list.count == 0) {
        state.heap_used = 0;
      } else {
        const string_desc* last = list.slots[list.count - 1];
        state.heap_used = std::min(heap_offset(last->data + last->length) + heap_spare_bytes, state.heap_size);
      }
    }
  }
  give_back_descriptor(s);
}

std::int32_t temporaries_mark() { return state.temporaries.count; }

void release_temporaries(std::int32_t mark) {
  reference_list& temporaries = state.temporaries;
  if (mark < 1) mark = 1;
  while (temporaries.count > mark) {
    --temporaries.count;
    string_desc* s = temporaries.slots[temporaries.count];
    if (s != nullptr) string_free(s);
  }
}

std::uint32_t conventional_top_mark() { return state.conventional_top; }

void restore_conventional_top_mark(std::uint32_t mark) {
  if (mark < state.conventional_used || mark > conventional_first_top) return;
  state.conventional_top = mark;
}

namespace {

// The destination takes the bytes of a temporary from the same pool over: nothing is copied.
void take_over(string_desc* dest, string_desc* source) {
  reference_list& list = list_of(dest);
  if (listed(dest)) list.slots[dest->list_index] = nullptr;
  list.slots[source->list_index] = dest;
  dest->list_index = source->list_index;

  reference_list& temporaries = state.temporaries;
  temporaries.slots[source->temporary_index] = nullptr;
  if (source->temporary_index == temporaries.count - 1) --temporaries.count;

  dest->data = source->data;
  dest->length = source->length;
  give_back_descriptor(source);
  write_entry(dest);
}

// A longer value for `dest`: in place when the bytes up to its new end are free, else at the end
// of its pool.
void assign_longer(string_desc* dest, const string_desc* source) {
  const std::int32_t length = source->length;
  const bool conventional = dest->in_conventional != 0;
  reference_list& list = list_of(dest);
  std::uint8_t* const limit =
      conventional ? conventional_pool() + state.conventional_top : state.heap + state.heap_size;

  if (listed(dest)) {
    const std::int32_t slot = dest->list_index;
    bool last = slot == list.count - 1;
    if (!last) {
      const string_desc* next = nullptr;
      for (std::int32_t i = slot + 1; i < list.count && next == nullptr; ++i) {
        const string_desc* s = list.slots[i];
        if (s == nullptr || (s == source && source->temporary != 0)) continue;
        next = s;
      }
      if (next != nullptr) {
        if (next->data >= dest->data + length) {
          std::memmove(dest->data, source->data, static_cast<std::size_t>(length));
          dest->length = length;
          return;
        }
      } else {
        // Only holes follow. (A temporary source listed in this pool was taken over instead, so
        // no live string is dropped here.)
        list.count = slot + 1;
        last = true;
      }
    }
    if (last && dest->data + length <= limit) {
      std::memmove(dest->data, source->data, static_cast<std::size_t>(length));
      dest->length = length;
      if (conventional) {
        state.conventional_used = pool_offset(dest->data + length);
      } else {
        state.heap_used = heap_offset(dest->data + length);
      }
      return;
    }
    list.slots[slot] = nullptr;
  }

  // Relocate to the end of the pool.
  if (conventional) {
    if (static_cast<std::uint64_t>(state.conventional_used) + static_cast<std::uint32_t>(length) >
        state.conventional_top) {
      compact_conventional(static_cast<std::uint32_t>(length));
    }
    dest->list_index = append(list, dest, true, critical_error::conventional_list_growth);
    dest->data = conventional_pool() + state.conventional_used;
    state.conventional_used += static_cast<std::uint32_t>(length);
  } else {
    if (state.heap_used + static_cast<std::size_t>(length) > state.heap_size) {
      make_heap_room(static_cast<std::size_t>(length));
    }
    dest->list_index = append(list, dest, true, critical_error::heap_list_growth);
    dest->data = state.heap + state.heap_used;
    state.heap_used += static_cast<std::size_t>(length);
  }
  std::memcpy(dest->data, source->data, static_cast<std::size_t>(length));
  dest->length = length;
}

}  // namespace

string_desc* string_assign(string_desc* dest, string_desc* source) {
  if (error_pending() || dest == nullptr || source == nullptr) return dest;
  if (dest->read_only != 0) {
    record_error(error_code::illegal_function_call);
    return dest;
  }
  if (dest->fixed_length != 0) {
    const std::int32_t copied = std::min(dest->length, source->length);
    if (copied > 0) std::memmove(dest->data, source->data, static_cast<std::size_t>(copied));
    if (dest->length > copied) std::memset(dest->data + copied, ' ', static_cast<std::size_t>(dest->length - copied));
  } else if (source != dest && source->temporary != 0 && source->fixed_length == 0 && source->read_only == 0 &&
             source->in_conventional == dest->in_conventional && listed(source)) {
    take_over(dest, source);
    return dest;
  } else if (source->length <= dest->length) {
    if (source->length > 0) std::memmove(dest->data, source->data, static_cast<std::size_t>(source->length));
    dest->length = source->length;
  } else {
    assign_longer(dest, source);
  }
  if (source != dest) free_if_temporary(source);
  write_entry(dest);
  return dest;
}

}  // namespace rt
