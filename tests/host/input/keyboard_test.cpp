// key_pressed, key_released, the key buffer and read_key, lock_key_sync and seed_key_state.
#include "runtime/host/input/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/input/keyboard_fixture.h"
#include "runtime/base/errors.h"
#include "runtime/base/flags.h"
#include "runtime/core/conventional_memory.h"
#include "runtime/core/strings.h"
#include "runtime/host/frame/compose_frame.h"
#include "runtime/host/present/presentation.h"

namespace {

using namespace std::string_literals;

rt::os_key_state fake_os_state;
rt::os_key_state read_fake_os_state() { return fake_os_state; }

class Keyboard : public keyboard_fixture {
 protected:
  void SetUp() override {
    keyboard_fixture::SetUp();
    fake_os_state = {};
    rt::set_os_key_state_reader(read_fake_os_state);
    mark_ = rt::temporaries_mark();
  }
  void TearDown() override {
    rt::release_temporaries(mark_);
    rt::pending_error.store(0);
    keyboard_fixture::TearDown();
  }

  // Presses `value` with `modifiers` held, then lets everything go again.
  static void press_with(const std::vector<std::int32_t>& modifiers, std::int32_t value) {
    for (std::int32_t modifier : modifiers) rt::key_pressed(modifier);
    rt::key_pressed(value);
    rt::key_released(value);
    for (std::int32_t modifier : modifiers) rt::key_released(modifier);
  }

  // The next key from read_key, as its bytes.
  static std::string next_key() { return std::string(rt::string_view_of(rt::read_key())); }

  // Every key waiting, in order.
  static std::vector<std::string> drain() {
    std::vector<std::string> keys;
    for (std::string key = next_key(); !key.empty(); key = next_key()) keys.push_back(key);
    return keys;
  }

  std::int32_t mark_ = 0;
};

constexpr std::int32_t shift = rt::key_left_shift;
constexpr std::int32_t ctrl = rt::key_right_ctrl;
constexpr std::int32_t alt = rt::key_left_alt;

std::string zero_then(int code) { return "\0"s + static_cast<char>(code); }
std::string chr(int code) { return std::string(1, static_cast<char>(code)); }

struct translation_case {
  const char* what;
  std::vector<std::int32_t> modifiers;
  std::int32_t value;
  std::string expected;  // the string read_key gives; empty: nothing buffered
};

TEST_F(Keyboard, TranslatesThroughTheTableByModifier) {
  const std::vector<translation_case> cases = {
      {"Escape", {}, 27, chr(27)},
      {"Enter", {}, 13, chr(13)},
      {"Ctrl+Enter", {ctrl}, 13, chr(10)},
      {"Space", {}, 32, " "},
      {"Shift+Space", {shift}, 32, " "},
      {"Ctrl+Space", {ctrl}, 32, " "},
      {"a", {}, 'a', "a"},
      {"A with Shift", {shift}, 'A', "A"},
      {"Ctrl+A", {ctrl}, 'a', chr(1)},
      {"Ctrl+Shift+A", {ctrl, shift}, 'A', chr(1)},
      {"Alt+A", {alt}, 'a', zero_then(30)},
      {"Alt+Ctrl+A: Alt wins", {ctrl, alt}, 'a', zero_then(30)},
      {"1", {}, '1', "1"},
      {"Alt+1", {alt}, '1', zero_then(120)},
      {"Alt+0", {alt}, '0', zero_then(129)},
      {"Ctrl+2", {ctrl}, '2', zero_then(3)},
      {"Backspace", {}, 8, chr(8)},
      {"Ctrl+Backspace", {ctrl}, 8, chr(127)},
      {"Alt+Backspace", {alt}, 8, zero_then(14)},
      {"Tab", {}, 9, chr(9)},
      {"Shift+Tab", {shift}, 9, zero_then(15)},
      {"Ctrl+Tab", {ctrl}, 9, zero_then(148)},
      {"Up", {}, rt::key_up, zero_then(72)},
      {"Up is H", {}, rt::key_up, zero_then('H')},
      {"Down is P", {}, rt::key_down, zero_then('P')},
      {"Left is K", {}, rt::key_left, zero_then('K')},
      {"Right is M", {}, rt::key_right, zero_then('M')},
      {"Shift+Up", {shift}, rt::key_up, zero_then(72)},
      {"Ctrl+Up", {ctrl}, rt::key_up, zero_then(141)},
      {"Alt+Up", {alt}, rt::key_up, zero_then(152)},
      {"F1", {}, rt::key_f1, zero_then(59)},
      {"Shift+F1", {shift}, rt::key_f1, zero_then(84)},
      {"Ctrl+F10", {ctrl}, rt::key_f1 + 9 * 256, zero_then(103)},
      {"Alt+F10", {alt}, rt::key_f1 + 9 * 256, zero_then(113)},
      {"Shift+F12", {shift}, rt::key_f12, zero_then(134)},
      {"Alt+F12", {alt}, rt::key_f12, zero_then(140)},
      {"Delete", {}, rt::key_delete, zero_then(83)},
      {"Ctrl+Delete", {ctrl}, rt::key_delete, zero_then(147)},
      {"Ctrl+Page Down", {ctrl}, rt::key_page_down, zero_then(118)},
      // Rows that translate nothing pass the key through.
      {"a character no key types", {}, 200, chr(200)},
      {"the same with Alt", {alt}, 200, chr(200)},
      {"character 0", {}, 0, chr(0)},
      {"an extended code no key gives", {ctrl}, rt::extended_key(100), zero_then(100)},
      // The keypad by Num Lock value (Num Lock on) and plain value (Num Lock off).
      {"keypad 8, Num Lock", {}, rt::keypad_num_lock_first + 8, "8"},
      {"keypad 8, Num Lock and Shift", {shift}, rt::keypad_num_lock_first + 8, zero_then(72)},
      {"keypad 8", {}, rt::keypad_first + 8, zero_then(72)},
      {"keypad 8 with Shift", {shift}, rt::keypad_first + 8, "8"},
      {"keypad Enter", {}, rt::keypad_num_lock_last, chr(13)},
  };
  for (const translation_case& c : cases) {
    SCOPED_TRACE(c.what);
    press_with(c.modifiers, c.value);
    EXPECT_EQ(next_key(), c.expected);
    EXPECT_EQ(next_key(), "");
  }
}

TEST_F(Keyboard, KeysWithoutAnEntryForTheModifierBufferNothing) {
  const std::vector<translation_case> cases = {
      {"Alt+Space", {alt}, 32, ""},
      {"Ctrl+1", {ctrl}, '1', ""},
      {"Alt+Escape", {alt}, 27, ""},
      {"Alt+Tab", {alt}, 9, ""},
      {"Ctrl+=", {ctrl}, '=', ""},
      {"Ctrl+!", {ctrl, shift}, '!', ""},
      {"Shift", {}, shift, ""},
      {"Right Alt", {}, rt::key_right_alt, ""},
      {"Caps Lock", {}, rt::key_caps_lock, ""},
      {"a value with no row", {}, 70000, ""},
  };
  for (const translation_case& c : cases) {
    SCOPED_TRACE(c.what);
    press_with(c.modifiers, c.value);
    EXPECT_EQ(rt::key_buffer_count(), 0);
  }
  EXPECT_EQ(rt::pause_state.load(), 0);
  EXPECT_EQ(rt::exit_requested.load(), 0);
}

TEST_F(Keyboard, HeldKeysListEachValueOnceAndReleaseTakesThemOut) {
  rt::key_pressed('x');
  rt::key_pressed('x');  // an auto-repeat
  rt::key_pressed(rt::key_up);
  rt::key_pressed(0);
  EXPECT_EQ(rt::is_key_down('x'), 1);
  EXPECT_EQ(rt::is_key_down(rt::key_up), 1);
  EXPECT_EQ(rt::is_key_down(rt::key_character_zero), 1);  // character 0 is held as 200013
  EXPECT_EQ(rt::is_key_down(0), 0);
  rt::key_released('x');
  EXPECT_EQ(rt::is_key_down('x'), 0);  // listed once, so one release lets go
  rt::key_released(0);
  EXPECT_EQ(rt::is_key_down(rt::key_character_zero), 0);
  rt::key_released('q');  // never pressed: no effect
  EXPECT_EQ(rt::is_key_down(rt::key_up), 1);
  // Releases never buffer anything; the three presses did.
  EXPECT_EQ(drain(), (std::vector<std::string>{"x", "x", zero_then(72), chr(0)}));
}

TEST_F(Keyboard, BufferLiesAtItsFixedOffsetsInConventionalMemory) {
  const std::uint8_t* memory = rt::conventional_memory;
  EXPECT_EQ(memory[0x41A], 30);
  EXPECT_EQ(memory[0x41B], 0);
  EXPECT_EQ(memory[0x41C], 30);
  EXPECT_EQ(memory[0x41D], 0);
  rt::key_pressed('a');
  rt::key_pressed(rt::key_up);
  EXPECT_EQ(memory[0x41E], 'a');
  EXPECT_EQ(memory[0x41F], 30);
  EXPECT_EQ(memory[0x420], 0);
  EXPECT_EQ(memory[0x421], 72);
  EXPECT_EQ(memory[0x41C], 34);  // tail moved past both pairs
  EXPECT_EQ(next_key(), "a");
  EXPECT_EQ(memory[0x41A], 32);  // head moved past the pair read
}

TEST_F(Keyboard, SixteenthKeyIsLostWhenFifteenWait) {
  const std::string letters = "abcdefghijklmnop";  // sixteen
  for (char letter : letters) rt::key_pressed(letter);
  EXPECT_EQ(rt::key_buffer_count(), 15);
  std::vector<std::string> expected;
  for (int i = 0; i < 15; ++i) expected.push_back(std::string(1, letters[i]));
  EXPECT_EQ(drain(), expected);
  // Room again after reading; the ring wraps from slot 60 back to 30 many times in order.
  for (int round = 0; round < 40; ++round) {
    rt::key_pressed('a' + round % 26);
    rt::key_pressed(rt::key_f1 + (round % 10) * 256);
    EXPECT_EQ(next_key(), std::string(1, static_cast<char>('a' + round % 26)));
    EXPECT_EQ(next_key(), zero_then(59 + round % 10));
  }
  EXPECT_EQ(rt::key_buffer_count(), 0);
}

TEST_F(Keyboard, PauseHoldsUntilTheNextKeyWhichIsSwallowed) {
  rt::key_pressed(rt::key_pause);
  EXPECT_EQ(rt::pause_state.load(), 1);
  EXPECT_EQ(rt::check_pending.load(), 1);
  rt::key_released(rt::key_pause);
  rt::key_pressed(rt::key_pause);  // Pause again keeps the pause
  rt::key_released(rt::key_pause);
  EXPECT_EQ(rt::pause_state.load(), 1);
  EXPECT_EQ(rt::key_buffer_count(), 0);

  rt::key_pressed(27);  // Escape ends the pause and is not delivered
  EXPECT_EQ(rt::pause_state.load(), 0);
  EXPECT_EQ(rt::key_buffer_count(), 0);
  EXPECT_EQ(rt::is_key_down(27), 1);
  rt::key_released(27);
  rt::key_pressed(27);  // the next Escape is
  EXPECT_EQ(next_key(), chr(27));
}

TEST_F(Keyboard, CtrlNumLockPausesAndAModifierPressEndsThePause) {
  rt::key_pressed(rt::key_left_ctrl);
  rt::key_pressed(rt::key_num_lock);
  EXPECT_EQ(rt::pause_state.load(), 1);
  rt::key_released(rt::key_left_ctrl);
  rt::key_pressed(shift);  // any other key ends it, Shift included
  EXPECT_EQ(rt::pause_state.load(), 0);
  EXPECT_EQ(rt::is_key_down(shift), 1);
  EXPECT_EQ(rt::key_buffer_count(), 0);
}

TEST_F(Keyboard, BreakIsAnExitRequest) {
  rt::key_pressed(rt::key_break);
  EXPECT_EQ(rt::exit_requested.load(), 1);
  EXPECT_EQ(rt::key_buffer_count(), 0);
  EXPECT_EQ(rt::pause_state.load(), 0);

  rt::exit_requested.store(0);
  rt::key_pressed(rt::key_left_ctrl);
  rt::key_pressed(rt::key_scroll_lock);  // Ctrl+Scroll Lock is Break too, and toggles nothing
  EXPECT_EQ(rt::exit_requested.load(), 1);
  EXPECT_EQ(rt::is_key_down(rt::state_scroll_lock_on), 0);
}

TEST_F(Keyboard, AltEnterStepsThroughTheFullScreenStates) {
  struct step {
    int mode;
    int smooth;
  };
  // windowed -> stretched -> stretched+smoothed -> aspect -> aspect+smoothed -> windowed (still
  // smoothed) -> stretched (smoothing off) -> ...
  const step expected[] = {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {0, 1}, {1, 0}, {1, 1}};
  rt::key_pressed(rt::key_right_alt);
  for (const step& after : expected) {
    SCOPED_TRACE(testing::Message() << "to mode " << after.mode << " smooth " << after.smooth);
    const int mode_before = rt::fullscreen_mode.load();
    rt::force_frame.store(0);
    rt::key_pressed(13);
    rt::key_released(13);
    EXPECT_EQ(rt::smooth_scaling.load(), after.smooth);
    EXPECT_EQ(rt::fullscreen_request.load(), after.mode != mode_before ? after.mode : -1);
    EXPECT_EQ(rt::force_frame.load(), 1);
    EXPECT_EQ(rt::key_buffer_count(), 0);
    // What present_frame does with a request.
    if (rt::fullscreen_request.load() != -1) rt::fullscreen_mode.store(rt::fullscreen_request.exchange(-1));
    EXPECT_EQ(rt::fullscreen_mode.load(), after.mode);
  }
}

TEST_F(Keyboard, AltEnterStepsFromARequestStillPending) {
  rt::key_pressed(rt::key_left_alt);
  rt::key_pressed(13);  // windowed -> stretched, not yet carried out
  rt::key_pressed(13);  // stretched -> stretched and smoothed: still a request for mode 1
  EXPECT_EQ(rt::fullscreen_request.load(), 1);
  EXPECT_EQ(rt::smooth_scaling.load(), 1);
  rt::key_pressed(13);
  EXPECT_EQ(rt::fullscreen_request.load(), 2);
  EXPECT_EQ(rt::smooth_scaling.load(), 0);

  // Stretched and smoothed on screen, a request to go back to a window pending: the next step
  // is stretched without smoothing, which is what is shown already, so no request may remain
  // (the old one would take the window back to windowed).
  rt::fullscreen_mode.store(1);
  rt::fullscreen_request.store(0);
  rt::smooth_scaling.store(1);
  rt::key_pressed(13);
  EXPECT_EQ(rt::fullscreen_request.load(), -1);
  EXPECT_EQ(rt::smooth_scaling.load(), 0);
  EXPECT_EQ(rt::fullscreen_mode.load(), 1);
  EXPECT_EQ(rt::key_buffer_count(), 0);
}

TEST_F(Keyboard, ScrollLockAndInsertToggleTheirStatesOncePerPress) {
  rt::key_pressed(rt::key_scroll_lock);
  EXPECT_EQ(rt::is_key_down(rt::state_scroll_lock_on), 1);
  rt::key_pressed(rt::key_scroll_lock);  // auto-repeat: already held
  EXPECT_EQ(rt::is_key_down(rt::state_scroll_lock_on), 1);
  rt::key_released(rt::key_scroll_lock);
  rt::key_pressed(rt::key_scroll_lock);
  EXPECT_EQ(rt::is_key_down(rt::state_scroll_lock_on), 0);
  rt::key_released(rt::key_scroll_lock);
  EXPECT_EQ(rt::key_buffer_count(), 0);

  rt::key_pressed(rt::key_insert);
  EXPECT_EQ(rt::is_key_down(rt::state_insert_on), 1);
  rt::key_pressed(rt::key_insert);  // repeat
  EXPECT_EQ(rt::is_key_down(rt::state_insert_on), 1);
  rt::key_released(rt::key_insert);
  press_with({shift}, rt::key_insert);  // with a modifier: no toggle
  EXPECT_EQ(rt::is_key_down(rt::state_insert_on), 1);
  press_with({}, rt::key_insert);
  EXPECT_EQ(rt::is_key_down(rt::state_insert_on), 0);
  // Every Insert press is buffered.
  EXPECT_EQ(drain(), (std::vector<std::string>(4, zero_then(82))));
}

TEST_F(Keyboard, ReadKeyWithAnErrorPendingLeavesTheBufferAlone) {
  rt::key_pressed('z');
  rt::pending_error.store(5);
  rt::string_desc* key = rt::read_key();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->length, 0);
  EXPECT_EQ(key->temporary, 1);
  EXPECT_EQ(rt::key_buffer_count(), 1);
  rt::pending_error.store(0);
  EXPECT_EQ(next_key(), "z");
  rt::string_desc* empty = rt::read_key();
  EXPECT_EQ(empty->length, 0);
  EXPECT_EQ(empty->temporary, 1);
}

TEST_F(Keyboard, LockKeySyncFollowsTheOperatingSystem) {
  fake_os_state.caps_lock_on = true;
  fake_os_state.scroll_lock_on = true;
  rt::lock_key_sync();
  EXPECT_EQ(rt::is_key_down(rt::key_caps_lock), 1);
  EXPECT_EQ(rt::is_key_down(rt::state_scroll_lock_on), 1);
  EXPECT_EQ(rt::is_key_down(rt::key_num_lock), 0);
  rt::lock_key_sync();  // nothing changed: nothing toggles back
  EXPECT_EQ(rt::is_key_down(rt::key_caps_lock), 1);
  EXPECT_EQ(rt::is_key_down(rt::state_scroll_lock_on), 1);

  fake_os_state = {};
  fake_os_state.num_lock_on = true;
  rt::lock_key_sync();
  EXPECT_EQ(rt::is_key_down(rt::key_caps_lock), 0);
  EXPECT_EQ(rt::is_key_down(rt::state_scroll_lock_on), 0);
  EXPECT_EQ(rt::is_key_down(rt::key_num_lock), 1);
  EXPECT_EQ(rt::key_buffer_count(), 0);
  EXPECT_EQ(rt::pause_state.load(), 0);

  // Num Lock turned on while Ctrl is held is the pause key combination.
  fake_os_state = {};
  rt::lock_key_sync();
  rt::key_pressed(rt::key_left_ctrl);
  fake_os_state.num_lock_on = true;
  rt::lock_key_sync();
  EXPECT_EQ(rt::pause_state.load(), 1);
}

TEST_F(Keyboard, SeedingNotesTheStateWithoutActingOnIt) {
  fake_os_state.scroll_lock_on = true;
  fake_os_state.scroll_lock_down = true;
  fake_os_state.caps_lock_on = true;
  fake_os_state.num_lock_on = true;
  fake_os_state.left_ctrl_down = true;
  fake_os_state.right_shift_down = true;
  fake_os_state.right_alt_down = true;
  rt::seed_key_state();
  for (std::int32_t value : {rt::state_scroll_lock_on, rt::key_scroll_lock, rt::key_caps_lock, rt::key_num_lock,
                             rt::key_left_ctrl, rt::key_right_shift, rt::key_right_alt}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(rt::is_key_down(value), 1);
  }
  for (std::int32_t value : {rt::key_left_shift, rt::key_right_ctrl, rt::key_left_alt}) {
    EXPECT_EQ(rt::is_key_down(value), 0);
  }
  // Ctrl with Num Lock on and Scroll Lock down at start-up neither pauses nor ends the program.
  EXPECT_EQ(rt::pause_state.load(), 0);
  EXPECT_EQ(rt::exit_requested.load(), 0);
  EXPECT_EQ(rt::check_pending.load(), 0);
  // The seeded modifiers count for the next key.
  rt::key_pressed('a');
  EXPECT_EQ(next_key(), zero_then(30));  // Alt wins over Ctrl and Shift
}

}  // namespace
