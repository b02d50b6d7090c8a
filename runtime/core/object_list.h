// Numbered records with reusable 1-based ids.
//
// An object_list holds fixed-size records. list_add hands out the lowest removed id again before
// it makes a new one; a record never moves once placed, so its address stays valid while the list
// exists. The locked form serialises adds and guards the free-id stack with two mutexes, so that
// one thread may add and remove while another looks records up with list_get, which takes no lock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

struct object_list;

// A new empty list of records of `record_size` bytes; null only when memory is exhausted.
object_list* list_create(std::size_t record_size);
// The same, for a list that several threads use.
object_list* list_create_locked(std::size_t record_size);

// Adds a zero-filled record and returns its id; 0 when no memory could be had for it (after the
// two alerts "list_add: failed to allocate new buffer, structure size:" and the stride).
int list_add(object_list* list);

// Removes the record `id`: -1 when it named a record in use, else 0 and nothing changes.
// The record's memory stays with the list and is zero-filled again when its id is reused.
int list_remove(object_list* list, int id);

// The record `id`, or null when the id is out of range or its record was removed.
void* list_get(const object_list* list, int id);

// The id word of a record obtained from this list (0 once the record was removed).
int list_id_of(const object_list* list, const void* record);

// Frees every chunk and table of the list and the list itself.
void list_destroy(object_list* list);

}  // namespace rt
