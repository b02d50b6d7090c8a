// SDL key events to key values, and SDL's lock state to lock_key_sync. No window is needed:
// the events are made by hand and SDL's modifier state is set directly.
#include "runtime/host/platform/sdl/keyboard_sdl.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

#include <string>

#include "host/input/keyboard_fixture.h"
#include "runtime/base/flags.h"
#include "runtime/core/strings.h"
#include "runtime/host/frame/frame_slot.h"
#include "runtime/host/input/keyboard.h"

namespace {

// The tests work at two levels. Tables of value_case check sdl_key_value, which turns an SDL key
// and its modifier bits into a key value; the SdlKeyEvents tests send whole events through
// handle_sdl_key_event and read the effects back from the key state, the key buffer and the pause
// and exit flags. SDL's modifier state and the handler's memory of pressed keys outlast a test, so
// the fixture resets both, and a test releases what it presses.
struct value_case {
  const char* what;
  SDL_Keycode key;
  std::uint16_t mod;
  // 0 means the key gives no value at all.
  std::int32_t expected;
};

// Shift and Caps Lock cancel out for letters, so z with both stays 'z', but with Ctrl held Caps
// Lock is ignored and Shift alone decides. Caps Lock never changes digits. On the keypad Shift
// reverses Num Lock in the same way: 8 is a digit with exactly one of them and Up with both or
// neither. Keypad 5 has no second meaning, so without Num Lock it gives 0.
TEST(SdlKeyValue, TranslatesKeysAndModifiers) {
  const value_case cases[] = {
      {"a", SDLK_a, KMOD_NONE, 'a'},
      {"Shift+a", SDLK_a, KMOD_LSHIFT, 'A'},
      {"Caps Lock a", SDLK_a, KMOD_CAPS, 'A'},
      {"Caps Lock and Shift a", SDLK_z, KMOD_CAPS | KMOD_RSHIFT, 'z'},
      {"Ctrl+a", SDLK_a, KMOD_LCTRL, 'a'},
      {"Ctrl+a with Caps Lock: Shift alone decides", SDLK_a, KMOD_LCTRL | KMOD_CAPS, 'a'},
      {"Ctrl+Shift+a", SDLK_a, KMOD_RCTRL | KMOD_LSHIFT, 'A'},
      {"Alt+a", SDLK_a, KMOD_LALT, 'a'},
      {"1", SDLK_1, KMOD_NONE, '1'},
      {"Shift+1", SDLK_1, KMOD_LSHIFT, '!'},
      {"Shift+2", SDLK_2, KMOD_RSHIFT, '@'},
      {"Shift+0", SDLK_0, KMOD_LSHIFT, ')'},
      {"Caps Lock leaves digits alone", SDLK_5, KMOD_CAPS, '5'},
      {"Shift+-", SDLK_MINUS, KMOD_LSHIFT, '_'},
      {"Shift+'", SDLK_QUOTE, KMOD_LSHIFT, '"'},
      {"Shift+`", SDLK_BACKQUOTE, KMOD_LSHIFT, '~'},
      {"Shift+/", SDLK_SLASH, KMOD_LSHIFT, '?'},
      {"Space", SDLK_SPACE, KMOD_NONE, ' '},
      {"Enter", SDLK_RETURN, KMOD_LCTRL, 13},
      {"Escape", SDLK_ESCAPE, KMOD_NONE, 27},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, 8},
      {"Tab", SDLK_TAB, KMOD_LSHIFT, 9},
      {"Delete", SDLK_DELETE, KMOD_NONE, rt::key_delete},
      {"F1", SDLK_F1, KMOD_NONE, 0x3B00},
      {"F10", SDLK_F10, KMOD_LSHIFT, 0x4400},
      {"F11", SDLK_F11, KMOD_NONE, 0x8500},
      {"F12", SDLK_F12, KMOD_NONE, 0x8600},
      {"Up", SDLK_UP, KMOD_NONE, 0x4800},
      {"Down", SDLK_DOWN, KMOD_NONE, 0x5000},
      {"Left", SDLK_LEFT, KMOD_NONE, 0x4B00},
      {"Right", SDLK_RIGHT, KMOD_NONE, 0x4D00},
      {"Page Up", SDLK_PAGEUP, KMOD_NONE, 0x4900},
      {"Page Down", SDLK_PAGEDOWN, KMOD_NONE, 0x5100},
      {"Home", SDLK_HOME, KMOD_NONE, 0x4700},
      {"End", SDLK_END, KMOD_NONE, 0x4F00},
      {"Insert", SDLK_INSERT, KMOD_NONE, 0x5200},
      {"left Shift", SDLK_LSHIFT, KMOD_LSHIFT, rt::key_left_shift},
      {"right Shift", SDLK_RSHIFT, KMOD_NONE, rt::key_right_shift},
      {"left Ctrl", SDLK_LCTRL, KMOD_NONE, rt::key_left_ctrl},
      {"right Ctrl", SDLK_RCTRL, KMOD_NONE, rt::key_right_ctrl},
      {"left Alt", SDLK_LALT, KMOD_NONE, rt::key_left_alt},
      {"right Alt", SDLK_RALT, KMOD_NONE, rt::key_right_alt},
      {"Scroll Lock", SDLK_SCROLLLOCK, KMOD_NONE, rt::key_scroll_lock},
      {"Pause", SDLK_PAUSE, KMOD_NONE, rt::key_pause},
      {"Pause with Shift", SDLK_PAUSE, KMOD_LSHIFT, rt::key_pause},
      {"Ctrl+Break arrives as Ctrl+Pause", SDLK_PAUSE, KMOD_RCTRL, rt::key_break},
      {"Caps Lock: its state comes through lock_key_sync", SDLK_CAPSLOCK, KMOD_CAPS, 0},
      {"Num Lock likewise", SDLK_NUMLOCKCLEAR, KMOD_NUM, 0},
      {"keypad 8, Num Lock", SDLK_KP_8, KMOD_NUM, '8'},
      {"keypad 8", SDLK_KP_8, KMOD_NONE, rt::key_up},
      {"keypad 8, Num Lock and Shift", SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT, rt::key_up},
      {"keypad 8, Shift", SDLK_KP_8, KMOD_LSHIFT, '8'},
      {"keypad 0", SDLK_KP_0, KMOD_NONE, rt::key_insert},
      {"keypad 1", SDLK_KP_1, KMOD_NONE, rt::key_end},
      {"keypad 3", SDLK_KP_3, KMOD_NONE, rt::key_page_down},
      {"keypad 4", SDLK_KP_4, KMOD_NONE, rt::key_left},
      {"keypad 6", SDLK_KP_6, KMOD_NONE, rt::key_right},
      {"keypad 2", SDLK_KP_2, KMOD_NONE, rt::key_down},
      {"keypad 5 without Num Lock gives nothing", SDLK_KP_5, KMOD_NONE, 0},
      {"keypad 7", SDLK_KP_7, KMOD_NONE, rt::key_home},
      {"keypad 9, Num Lock", SDLK_KP_9, KMOD_NUM, '9'},
      {"keypad point", SDLK_KP_PERIOD, KMOD_NONE, rt::key_delete},
      {"keypad point, Num Lock", SDLK_KP_PERIOD, KMOD_NUM, '.'},
      {"keypad plus", SDLK_KP_PLUS, KMOD_NONE, '+'},
      {"keypad divide", SDLK_KP_DIVIDE, KMOD_NUM, '/'},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, 13},
      {"a Latin-1 character", 0xE9, KMOD_NONE, 0xE9},
      {"the menu key gives nothing", SDLK_APPLICATION, KMOD_NONE, 0},
      {"a character outside Latin-1 gives nothing", 0x20AC, KMOD_NONE, 0},
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rt::sdl_key_value(c.key, c.mod), c.expected);
  }
}

// F12 becomes the screenshot key only with Shift and without Ctrl, Alt or the logo key; lock bits
// do not matter. Every other combination here falls back to the plain key_f12 value, which the
// program can read. Print Screen needs no Shift and still counts with Alt.
TEST(SdlScreenshotKeys, PrintScreenAndShiftF12AloneAreScreenshotKeys) {
  const value_case cases[] = {
      {"Print Screen", SDLK_PRINTSCREEN, KMOD_NONE, rt::key_screenshot},
      {"Alt+Print Screen", SDLK_PRINTSCREEN, KMOD_LALT, rt::key_screenshot},
      {"left Shift+F12", SDLK_F12, KMOD_LSHIFT, rt::key_screenshot},
      {"right Shift+F12 with Num Lock and Caps Lock", SDLK_F12, KMOD_RSHIFT | KMOD_NUM | KMOD_CAPS, rt::key_screenshot},
      {"F12", SDLK_F12, KMOD_NONE, rt::key_f12},
      {"Ctrl+Shift+F12", SDLK_F12, KMOD_LSHIFT | KMOD_LCTRL, rt::key_f12},
      {"Alt+Shift+F12", SDLK_F12, KMOD_LSHIFT | KMOD_RALT, rt::key_f12},
      {"logo+Shift+F12", SDLK_F12, KMOD_LSHIFT | KMOD_LGUI, rt::key_f12},
      {"Shift+F11", SDLK_F11, KMOD_LSHIFT, rt::key_f11},
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rt::sdl_key_value(c.key, c.mod), c.expected);
  }
}

class SdlKeyEvents : public keyboard_fixture {
 protected:
  void SetUp() override {
    keyboard_fixture::SetUp();
    SDL_SetModState(KMOD_NONE);
    // read_key hands out runtime strings; the mark lets TearDown release the ones made during the
    // test.
    mark_ = rt::temporaries_mark();
  }
  void TearDown() override {
    // The keys are let go first, while the keyboard fixture is still set up.
    release_all_keys();
    rt::release_temporaries(mark_);
    SDL_SetModState(KMOD_NONE);
    keyboard_fixture::TearDown();
  }

  static SDL_Event key_event(Uint32 type, SDL_Scancode scancode, SDL_Keycode key, std::uint16_t mod,
                             bool repeat = false) {
    // The empty braces zero the event, so fields not set below hold 0.
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = key;
    // These bits travel with the event and are separate from the state SDL_SetModState sets, so a
    // test that depends on both must set both.
    event.key.keysym.mod = mod;
    return event;
  }
  static void down(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t mod, bool repeat = false) {
    rt::handle_sdl_key_event(key_event(SDL_KEYDOWN, scancode, key, mod, repeat));
  }
  static void up(SDL_Scancode scancode, SDL_Keycode key, std::uint16_t mod) {
    rt::handle_sdl_key_event(key_event(SDL_KEYUP, scancode, key, mod));
  }
  // The handler remembers pressed keys across tests: let go of the ones these tests use.
  static void release_all_keys() {
    // The scancode alone finds the remembered press, so SDLK_UNKNOWN will do as the key. F12,
    // Print Screen and Caps Lock are not in this list because their tests release them; a new test
    // must do the same or add its scancode here.
    for (SDL_Scancode scancode : {SDL_SCANCODE_A, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RCTRL, SDL_SCANCODE_PAUSE}) {
      up(scancode, SDLK_UNKNOWN, KMOD_NONE);
    }
  }
  // Copies the text into a std::string, so it stays valid after the temporaries are released. An
  // empty result means that no key is waiting.
  static std::string next_key() { return std::string(rt::string_view_of(rt::read_key())); }

  std::int32_t mark_ = 0;
};

// The release event translates to 'A', because Shift is down by then. Releasing that value would
// leave 'a' held with no later event to clear it, so the handler must use the value it stored at
// the press.
TEST_F(SdlKeyEvents, ReleaseLetsGoOfTheValueThePressAdded) {
  down(SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
  down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
  EXPECT_EQ(rt::is_key_down('a'), 1);
  EXPECT_EQ(rt::is_key_down(rt::key_left_shift), 1);
  up(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);  // released with Shift now held: still 'a' that goes
  EXPECT_EQ(rt::is_key_down('a'), 0);
  EXPECT_EQ(rt::is_key_down('A'), 0);
  up(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE);
  EXPECT_EQ(rt::is_key_down(rt::key_left_shift), 0);
  EXPECT_EQ(next_key(), "a");
  // Only one entry was waiting: the Shift press changed the key state but put nothing in the
  // buffer.
  EXPECT_EQ(next_key(), "");
}

TEST_F(SdlKeyEvents, RepeatsPressAgainAndFollowAChangedModifier) {
  down(SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
  down(SDL_SCANCODE_A, SDLK_a, KMOD_NONE, true);
  down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
  // The same physical key now translates to 'A'. The handler must let go of 'a' before it presses
  // 'A', since the single release to come clears only one value.
  down(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, true);
  EXPECT_EQ(rt::is_key_down('a'), 0);
  EXPECT_EQ(rt::is_key_down('A'), 1);
  up(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
  EXPECT_EQ(rt::is_key_down('A'), 0);
  // The press and both repeats each added an entry, with the value that held at that moment: a, a,
  // A.
  EXPECT_EQ(next_key(), "a");
  EXPECT_EQ(next_key(), "a");
  EXPECT_EQ(next_key(), "A");
  EXPECT_EQ(next_key(), "");
}

TEST_F(SdlKeyEvents, ShiftF12NeverReachesTheProgramAndF12Does) {
  rt::reset_frame_slots();  // no frame shown: a save says so on standard error
  down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
  // Both the press and its repeat fall inside the capture, so a second save attempt would show up
  // as a second message.
  testing::internal::CaptureStderr();
  down(SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT);
  down(SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT, true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Screenshot not saved: no frame is shown yet\n")
      << "the first press saves, its repeat does not";
  EXPECT_EQ(rt::is_key_down(rt::key_f12), 0);
  EXPECT_EQ(rt::is_key_down(rt::key_screenshot), 0);
  up(SDL_SCANCODE_F12, SDLK_F12, KMOD_LSHIFT);
  up(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE);
  EXPECT_EQ(next_key(), "");  // the Shift key gives the key buffer nothing either
  // The same scancode without Shift now goes through, which also shows that the screenshot press
  // left nothing behind.
  down(SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE);
  EXPECT_EQ(rt::is_key_down(rt::key_f12), 1);
  up(SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE);
  // An extended key reads as a zero byte followed by the high byte of its value, here 0x8600. The
  // length 2 is needed because a plain C string would end at the zero.
  EXPECT_EQ(next_key(), std::string("\0\x86", 2));
}

TEST_F(SdlKeyEvents, CtrlPauseEndsTheProgramAndPausePauses) {
  down(SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL);
  // SDL reports the same SDLK_PAUSE for both uses; the Ctrl bit in the event makes it key_break,
  // which asks for the exit and leaves the pause state alone.
  down(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_RCTRL);
  EXPECT_EQ(rt::exit_requested.load(), 1);
  EXPECT_EQ(rt::pause_state.load(), 0);
  // The release comes without the Ctrl bit and would translate to key_pause, yet it must let go of
  // key_break.
  up(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE);
  EXPECT_EQ(rt::is_key_down(rt::key_break), 0);
  up(SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_NONE);

  down(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE);
  EXPECT_EQ(rt::pause_state.load(), 1);
  up(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE);
  // A screenshot key during the pause saves (or tries to) and leaves the pause on.
  rt::reset_frame_slots();
  testing::internal::CaptureStderr();
  down(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_NONE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Screenshot not saved: no frame is shown yet\n");
  up(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_NONE);
  // An ordinary key would have ended the pause here; the screenshot key must not.
  EXPECT_EQ(rt::pause_state.load(), 1);
}

TEST_F(SdlKeyEvents, SdlLockStateReachesLockKeySync) {
  SDL_SetModState(static_cast<SDL_Keymod>(KMOD_CAPS | KMOD_SCROLL));
  // No key event has arrived to pick up SDL's lock state, so it is noted by hand. lock_key_sync
  // then carries it into the key state.
  rt::note_sdl_key_state();
  rt::lock_key_sync();
  // For lock keys this reports that the lock is on, not that the key is held: Caps Lock has not
  // been pressed here.
  EXPECT_EQ(rt::is_key_down(rt::key_caps_lock), 1);
  EXPECT_EQ(rt::is_key_down(rt::state_scroll_lock_on), 1);
  EXPECT_EQ(rt::is_key_down(rt::key_num_lock), 0);

  // A key event notes the state as well: Caps Lock's own event turns it off here.
  SDL_SetModState(static_cast<SDL_Keymod>(KMOD_NUM));
  down(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NUM);
  up(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NUM);
  rt::lock_key_sync();
  EXPECT_EQ(rt::is_key_down(rt::key_caps_lock), 0);
  EXPECT_EQ(rt::is_key_down(rt::state_scroll_lock_on), 0);
  EXPECT_EQ(rt::is_key_down(rt::key_num_lock), 1);
  // Neither the lock key's press and release nor the two syncs put anything in the key buffer.
  EXPECT_EQ(rt::key_buffer_count(), 0);
}

}  // namespace
