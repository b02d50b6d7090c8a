// The keyboard across its three threads: the window thread pressing keys, the frame thread
// syncing the lock keys, the program thread reading the buffer. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/input/keyboard_fixture.h"
#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/base/threads.h"
#include "runtime/core/strings.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/host/input/private/key_ring.h"

namespace {

// The operating system's lock toggles as the fake reader reports them. Writer: the lock-sync
// driver thread. Reader: lock_key_sync on the same thread, and the main thread at the end.
std::atomic<unsigned> fake_locks{0};

rt::os_key_state read_fake_locks() {
  const unsigned bits = fake_locks.load();
  rt::os_key_state state;
  state.caps_lock_on = (bits & 1) != 0;
  state.num_lock_on = (bits & 2) != 0;
  state.scroll_lock_on = (bits & 4) != 0;
  return state;
}

// The key values the producer presses in turn, and the string read_key gives for each.
struct key_and_string {
  std::int32_t value;
  std::string read_as;
};

std::vector<key_and_string> key_cycle() {
  std::vector<key_and_string> keys;
  for (char c = 'a'; c <= 'z'; ++c) keys.push_back({c, std::string(1, c)});
  for (char c = '0'; c <= '9'; ++c) keys.push_back({c, std::string(1, c)});
  for (int code : {72, 75, 77, 80, 59, 133})
    keys.push_back({rt::extended_key(code), std::string(1, '\0') + char(code)});
  return keys;
}

class KeyboardThreads : public keyboard_fixture {
 protected:
  void SetUp() override {
    keyboard_fixture::SetUp();
    fake_locks.store(0);
    rt::set_os_key_state_reader(read_fake_locks);
  }
};

TEST_F(KeyboardThreads, EveryKeyArrivesInOrderWhileLocksAreSynced) {
  const std::vector<key_and_string> keys = key_cycle();
  const int total = 3000;
  std::atomic<bool> producer_done{false};

  // Window thread: presses the next key whenever the buffer has room, with Shift held now and
  // then (Shift changes none of these keys' codes) and released again.
  std::thread producer([&] {
    for (int i = 0; i < total; ++i) {
      while (rt::key_buffer_count() >= rt::key_ring::key_buffer_capacity) std::this_thread::yield();
      const bool with_shift = i % 7 == 0;
      if (with_shift) rt::key_pressed(rt::key_left_shift);
      rt::key_pressed(keys[i % keys.size()].value);
      rt::key_released(keys[i % keys.size()].value);
      if (with_shift) rt::key_released(rt::key_left_shift);
    }
    producer_done.store(true);
  });

  // Frame thread: the operating system's locks change and lock_key_sync follows them.
  std::thread lock_sync([&] {
    unsigned step = 0;
    while (!producer_done.load()) {
      fake_locks.store(++step % 8);
      rt::lock_key_sync();
      std::this_thread::yield();
    }
    rt::lock_key_sync();
  });

  // Program thread: reads until every key has come, releasing its temporaries per statement.
  std::vector<std::string> received;
  received.reserve(total);
  std::thread consumer([&] {
    const std::int32_t mark = rt::temporaries_mark();
    while (static_cast<int>(received.size()) < total) {
      const std::string key(rt::string_view_of(rt::read_key()));
      rt::release_temporaries(mark);
      if (!key.empty()) {
        received.push_back(key);
      } else if (producer_done.load() && rt::key_buffer_count() == 0) {
        break;  // nothing more will come
      }
    }
  });

  producer.join();
  lock_sync.join();
  consumer.join();

  ASSERT_EQ(static_cast<int>(received.size()), total);
  for (int i = 0; i < total; ++i) {
    ASSERT_EQ(received[i], keys[i % keys.size()].read_as) << "key " << i;
  }
  // The held keys came through whole: only the lock states the last sync saw remain.
  const rt::os_key_state last = read_fake_locks();
  EXPECT_EQ(rt::is_key_down(rt::key_caps_lock), last.caps_lock_on ? 1 : 0);
  EXPECT_EQ(rt::is_key_down(rt::key_num_lock), last.num_lock_on ? 1 : 0);
  EXPECT_EQ(rt::is_key_down(rt::state_scroll_lock_on), last.scroll_lock_on ? 1 : 0);
  EXPECT_EQ(rt::is_key_down(rt::key_left_shift), 0);
  EXPECT_EQ(rt::is_key_down('a'), 0);
  EXPECT_EQ(rt::pause_state.load(), 0);
}

TEST_F(KeyboardThreads, BurstsBeyondFifteenLoseOnlyTheOverflow) {
  const std::vector<key_and_string> keys = key_cycle();
  // Each round the window thread presses twenty keys while the program thread is not reading;
  // the program thread then reads: exactly the first fifteen of the round, in order.
  for (int round = 0; round < 50; ++round) {
    std::thread producer([&] {
      for (int i = 0; i < 20; ++i) rt::key_pressed(keys[(round + i) % keys.size()].value);
    });
    std::thread lock_sync([&] {
      fake_locks.store(round % 8);
      rt::lock_key_sync();
    });
    producer.join();
    lock_sync.join();

    std::vector<std::string> received;
    std::thread consumer([&] {
      const std::int32_t mark = rt::temporaries_mark();
      for (std::string key(rt::string_view_of(rt::read_key())); !key.empty();
           key = std::string(rt::string_view_of(rt::read_key()))) {
        received.push_back(key);
        rt::release_temporaries(mark);
      }
      rt::release_temporaries(mark);
    });
    consumer.join();
    ASSERT_EQ(received.size(), 15u) << "round " << round;
    for (int i = 0; i < 15; ++i) {
      ASSERT_EQ(received[i], keys[(round + i) % keys.size()].read_as) << "round " << round << " key " << i;
    }
  }
}

}  // namespace
