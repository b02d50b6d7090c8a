// Whole games played on SDL's virtual joysticks: every press goes from SDL through the SDL
// platform's pad code and the key reports into the key buffer and the game, which runs without
// a window on the test's clock. Each session is recorded and replayed, and its pictures, frame
// by frame, must be those of the same session played with the keys the pad stands for on the
// keyboard.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "game/main_flow.h"
#include "host/platform/sdl/virtual_pad.h"
#include "runtime/graphics/page_hash.h"
#include "runtime/host/input/key_table.h"
#include "runtime/host/input/keyboard.h"
#include "runtime/host/input/pad_keys.h"
#include "runtime/host/platform/sdl/pad_sdl.h"
#include "support/headless_program.h"
#include "support/pad_session.h"
#include "support/temporary_files.h"

namespace {

using rt::pad_control;
using test_support::virtual_pad;

// SDL's pads as the window thread runs them, with the test for the window thread: SDL's events
// handed to the platform's pad code at the pads' own clock, which the test moves.
class SdlPadGames : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::pad_options options;
    options.dead_zone_percent = 25;
    rt::set_pad_options(options);
    ASSERT_TRUE(rt::open_sdl_pads()) << SDL_GetError();
  }
  void TearDown() override {
    rt::close_sdl_pads();
    rt::set_pad_options({});
  }

  static void pump() {
    SDL_JoystickUpdate();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) rt::handle_sdl_pad_event(event, pads_now_ms);
  }

  static inline std::uint64_t pads_now_ms = 1000;
};

// The hands on a virtual pad: each change is pumped through SDL before the call returns.
class sdl_hands : public test_support::pad_hands {
 public:
  explicit sdl_hands(virtual_pad& pad, const std::function<void()>& pump) : pad_(pad), pump_(pump) {}
  void button(pad_control control, bool down) override {
    pad_.button(test_support::sdl_button_of(control), down);
    pump_();
  }
  void stick(bool horizontal, int value) override {
    pad_.axis(horizontal ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_LEFTY, value);
    pump_();
  }

 private:
  virtual_pad& pad_;
  std::function<void()> pump_;
};

// Replays a recording and checks it came to its end where the live session did.
test_support::replay_outcome replayed(const test_support::recorded_session& session) {
  test_support::replay_outcome outcome = test_support::replay_recording(game::main_program, session.path);
  EXPECT_EQ(outcome.error, "") << session.path;
  EXPECT_EQ(outcome.exit_code, -1) << "the replay of " << session.path << " left its recording";
  EXPECT_EQ(outcome.final_page_hash, session.last_picture) << session.path;
  return outcome;
}

TEST_F(SdlPadGames, AWholeSessionOnAVirtualPadReplaysAsTheSameSessionOnTheKeyboard) {
  const test_support::recorded_session keyboard =
      test_support::record_whole_session(test_support::temporary_path("sdl-keyboard-session.rec"), nullptr);
  ASSERT_FALSE(HasFatalFailure());

  virtual_pad pad;
  ASSERT_TRUE(pad.ok()) << SDL_GetError();
  pump();
  sdl_hands hands(pad, pump);
  const test_support::recorded_session on_pad =
      test_support::record_whole_session(test_support::temporary_path("sdl-pad-session.rec"), &hands);
  ASSERT_FALSE(HasFatalFailure());

  const test_support::replay_outcome keyboard_replay = replayed(keyboard);
  const test_support::replay_outcome pad_replay = replayed(on_pad);
  ASSERT_FALSE(HasFailure());
  test_support::expect_same_pictures(pad_replay, keyboard_replay);
  EXPECT_EQ(on_pad.last_picture, keyboard.last_picture);
  std::cout << "pad session: last picture " << std::hex << on_pad.last_picture << ", replayed "
            << pad_replay.final_page_hash << ", frames' hash " << pad_replay.result.pictures.hash << " (" << std::dec
            << pad_replay.result.pictures.frame_list.size() << " frames)\n";

  std::remove(keyboard.path.c_str());
  std::remove(on_pad.path.c_str());
}

// The two pads of the hot-plug session, plugged in and unplugged by it; every change is pumped
// through SDL before the call returns.
class plugged_pads {
 public:
  explicit plugged_pads(const std::function<void()>& pump) : pump_(pump) {}

  void plug(int which) {
    pads_[which] = std::make_unique<virtual_pad>();
    ASSERT_TRUE(pads_[which]->ok()) << SDL_GetError();
    pump_();
  }
  void unplug(int which) {
    pads_[which].reset();
    pump_();
  }
  void set(int which, pad_control control, bool down) {
    pads_[which]->button(test_support::sdl_button_of(control), down);
    pump_();
  }
  void tap(int which, pad_control control) {
    set(which, control, true);
    set(which, control, false);
  }

 private:
  std::unique_ptr<virtual_pad> pads_[2];
  std::function<void()> pump_;
};

// One step of the hot-plug session: what happens to the pads, the keys the keyboard gives for it,
// and how the game is let go on after it.
struct plug_step {
  const char* what;
  std::function<void(plugged_pads&, std::uint64_t& now_ms)> on_pads;
  std::vector<std::int32_t> keys;
  enum { settle, frame, until_play_ends } then;
};

// Pads come and go during a game; their keys arrive as the keyboard's would, and a pad that goes
// while a control is held lets go of it (no key stays down, nothing repeats).
std::vector<plug_step> hot_plug_steps() {
  using rt::is_key_down;
  using rt::repeat_sdl_pad_keys;
  constexpr std::int32_t space = ' ';
  return {
      {"a pad plugged in at the title takes the player to the menu",
       [](plugged_pads& p, std::uint64_t&) {
         p.plug(0);
         p.tap(0, pad_control::a);
       },
       {space},
       plug_step::settle},
      {"Start begins a game",
       [](plugged_pads& p, std::uint64_t&) { p.tap(0, pad_control::start); },
       {13},
       plug_step::settle},
      {"a held right repeats",
       [](plugged_pads& p, std::uint64_t& now) {
         p.set(0, pad_control::dpad_right, true);
         EXPECT_EQ(is_key_down(rt::key_right), 1);
         EXPECT_EQ(repeat_sdl_pad_keys(now + rt::pad_repeat_delay_ms), rt::pad_repeat_interval_ms);
       },
       {rt::key_right, rt::key_right},
       plug_step::frame},
      {"the pad unplugged while right is held lets go of it",
       [](plugged_pads& p, std::uint64_t& now) {
         p.unplug(0);
         EXPECT_EQ(is_key_down(rt::key_right), 0);
         EXPECT_EQ(repeat_sdl_pad_keys(now + 10'000), -1);
         now += 10'000;
       },
       {},
       plug_step::frame},
      {"the pad plugged in again plays at once",
       [](plugged_pads& p, std::uint64_t&) {
         p.plug(0);
         p.tap(0, pad_control::dpad_left);
       },
       {rt::key_left},
       plug_step::frame},
      {"a second pad plays beside the first",
       [](plugged_pads& p, std::uint64_t&) {
         p.plug(1);
         p.tap(1, pad_control::dpad_right);
         p.tap(0, pad_control::dpad_up);
       },
       {rt::key_right, rt::key_up},
       plug_step::frame},
      {"the second pad unplugged while both hold a control lets go of its own only",
       [](plugged_pads& p, std::uint64_t&) {
         p.set(0, pad_control::dpad_left, true);
         p.set(1, pad_control::a, true);
         p.unplug(1);
         EXPECT_EQ(is_key_down(space), 0);
         EXPECT_EQ(is_key_down(rt::key_left), 1);
         p.set(0, pad_control::dpad_left, false);
         EXPECT_EQ(is_key_down(rt::key_left), 0);
       },
       {rt::key_left, space},
       plug_step::frame},
      {"B on the first pad ends the game",
       [](plugged_pads& p, std::uint64_t&) { p.tap(0, pad_control::b); },
       {27},
       plug_step::until_play_ends},
  };
}

test_support::recorded_session record_hot_plug_session(const std::string& path, plugged_pads* pads,
                                                       std::uint64_t& pads_now_ms) {
  test_support::recorded_session session{path};
  std::remove(path.c_str());
  test_support::headless_program program(game::main_program, test_support::noon_ms, path);
  EXPECT_TRUE(program.settle());
  for (const plug_step& step : hot_plug_steps()) {
    SCOPED_TRACE(step.what);
    if (program.frozen()) program.thaw();
    if (pads != nullptr) {
      step.on_pads(*pads, pads_now_ms);
    } else {
      for (const std::int32_t key : step.keys) program.press(key);
    }
    if (testing::Test::HasFatalFailure()) return session;
    switch (step.then) {
      case plug_step::settle: EXPECT_TRUE(program.settle()); break;
      case plug_step::frame: EXPECT_TRUE(program.next_frame()) << "the game ended"; break;
      case plug_step::until_play_ends:
        for (int frames = 0; program.next_frame(); ++frames) {
          if (frames >= 1000) {
            ADD_FAILURE() << "the game did not end";
            return session;
          }
        }
        EXPECT_TRUE(program.settle());
        break;
    }
  }
  session.last_picture = rt::visible_page_hash();
  return session;
}

TEST_F(SdlPadGames, PadsPluggedAndUnpluggedDuringAGameGiveTheKeyboardsKeysAndLeaveNoneHeld) {
  const test_support::recorded_session keyboard =
      record_hot_plug_session(test_support::temporary_path("sdl-keyboard-plugs.rec"), nullptr, pads_now_ms);
  ASSERT_FALSE(HasFatalFailure());
  plugged_pads pads(pump);
  const test_support::recorded_session on_pads =
      record_hot_plug_session(test_support::temporary_path("sdl-pad-plugs.rec"), &pads, pads_now_ms);
  ASSERT_FALSE(HasFatalFailure());

  const test_support::replay_outcome keyboard_replay = replayed(keyboard);
  const test_support::replay_outcome pad_replay = replayed(on_pads);
  ASSERT_FALSE(HasFailure());
  test_support::expect_same_pictures(pad_replay, keyboard_replay);
  EXPECT_EQ(on_pads.last_picture, keyboard.last_picture);

  std::remove(keyboard.path.c_str());
  std::remove(on_pads.path.c_str());
}

}  // namespace
