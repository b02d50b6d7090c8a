// The locked list shared by a thread that adds and removes and one that looks records up.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "runtime/core/object_list.h"

namespace {

struct tagged {
  std::uint32_t owner_id;  // written by the adder right after list_add
};

TEST(ObjectListThreads, LookupsRunBesideAddsAndRemoves) {
  rt::object_list* list = rt::list_create_locked(sizeof(tagged));
  std::atomic<int> published{0};  // writer: the adder; reader: the looker
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};

  std::thread adder([&] {
    for (int round = 0; round < 3000; ++round) {
      const int id = rt::list_add(list);
      if (id <= 0) {
        bad.fetch_add(1);
        continue;
      }
      if (round % 3 == 2) rt::list_remove(list, id - 1);
      published.store(id);
    }
    done.store(true);
  });
  std::thread remover([&] {
    for (int i = 0; i < 2000; ++i) rt::list_remove(list, 1 + i % 50);
  });
  std::thread looker([&] {
    while (!done.load()) {
      const int top = published.load();
      for (int id = 1; id <= top; ++id) {
        void* record = rt::list_get(list, id);
        if (record != nullptr) {
          const int seen = rt::list_id_of(list, record);
          if (seen != id && seen != 0) bad.fetch_add(1);
        }
      }
    }
  });
  adder.join();
  remover.join();
  looker.join();
  EXPECT_EQ(bad.load(), 0);
  rt::list_destroy(list);
}

}  // namespace
