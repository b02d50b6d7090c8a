// The player's keys during a replay: the recording alone gives the program its keys, so a key
// pressed meanwhile acts only as a system key and never enters the key buffer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/input/keyboard_fixture.h"
#include "runtime/base/flags.h"
#include "runtime/core/journal.h"
#include "runtime/host/frame/compose_frame.h"
#include "runtime/host/input/key_table.h"
#include "runtime/host/port/platform.h"
#include "runtime/host/present/presentation.h"
#include "support/temporary_files.h"

namespace {

// The keyboard with the journal replaying a recording of no reads, as a replay stands before the
// program takes its first key.
class ReplayKeys : public keyboard_fixture {
 protected:
  void SetUp() override {
    keyboard_fixture::SetUp();
    path_ = test_support::temporary_path("replay-keys.rec");
    std::string error;
    ASSERT_TRUE(rt::start_recording(path_, error)) << error;
    rt::begin_recording("skellwarden test", "", 0, 0);
    rt::finish_journal();
    ASSERT_TRUE(rt::start_replay(path_, true, error)) << error;
    ASSERT_TRUE(rt::journal_replaying());
  }
  void TearDown() override {
    rt::finish_journal();
    std::remove(path_.c_str());
    keyboard_fixture::TearDown();
  }

  std::string path_;
};

struct pressed_key {
  const char* what;
  std::vector<std::int32_t> modifiers;
  std::int32_t value;
};

// Keys of every kind the buffer would take outside a replay: characters, extended keys, keys
// with a modifier's column, the keypad.
const std::vector<pressed_key> ordinary_keys = {
    {"a", {}, 'a'},
    {"Escape", {}, 27},
    {"Enter", {}, 13},
    {"Space", {}, ' '},
    {"F1", {}, rt::key_f1},
    {"Left", {}, rt::key_left},
    {"Shift+a", {rt::key_left_shift}, 'a'},
    {"Ctrl+Left", {rt::key_left_ctrl}, rt::key_left},
    {"Alt+M", {rt::key_left_alt}, 'm'},
    {"keypad 5", {}, rt::keypad_first + 5},
};

void press_with(const pressed_key& key) {
  for (std::int32_t modifier : key.modifiers) rt::key_pressed(modifier);
  rt::key_pressed(key.value);
  rt::key_released(key.value);
  for (std::int32_t modifier : key.modifiers) rt::key_released(modifier);
}

TEST_F(ReplayKeys, NoPressedKeyEntersTheKeyBuffer) {
  for (const pressed_key& key : ordinary_keys) {
    SCOPED_TRACE(key.what);
    press_with(key);
    EXPECT_EQ(rt::key_buffer_count(), 0);
  }
}

TEST_F(ReplayKeys, AKeyFromTheWindowLayerEntersNothingEither) {
  constexpr int physical_a = 30;
  rt::host_key_down(physical_a, 'a', false);
  rt::host_key_down(physical_a, 'a', true);  // its auto-repeat
  rt::host_key_up(physical_a);
  EXPECT_EQ(rt::key_buffer_count(), 0);
}

TEST_F(ReplayKeys, TheSystemKeysStillAct) {
  rt::key_pressed(rt::key_pause);
  rt::key_released(rt::key_pause);
  EXPECT_EQ(rt::pause_state.load(), 1);
  rt::key_pressed('x');  // ends the pause, swallowed as ever
  rt::key_released('x');
  EXPECT_EQ(rt::pause_state.load(), 0);

  rt::key_pressed(rt::key_left_alt);
  rt::key_pressed(13);
  rt::key_released(13);
  rt::key_released(rt::key_left_alt);
  EXPECT_EQ(rt::fullscreen_request.load(), 1);

  rt::key_pressed(rt::key_break);
  rt::key_released(rt::key_break);
  EXPECT_EQ(rt::exit_requested.load(), 1);
  EXPECT_EQ(rt::key_buffer_count(), 0);
}

TEST_F(ReplayKeys, TheKeysEnterTheBufferAgainOnceTheReplayIsOver) {
  rt::finish_journal();
  ASSERT_FALSE(rt::journal_replaying());
  int expected = 0;
  for (const pressed_key& key : ordinary_keys) {
    SCOPED_TRACE(key.what);
    press_with(key);
    EXPECT_EQ(rt::key_buffer_count(), ++expected);
  }
}

}  // namespace
