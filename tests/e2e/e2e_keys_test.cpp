// The keyboard of a real program in a real window: the codes the program reads for the keys a
// game uses, Pause and the swallowed key that ends it, Ctrl+Break, the Alt+Enter full-screen
// cycle under a window manager, and the processor time a program takes while it polls for keys.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"
#include "support/keys_session.h"
#include "support/test_steps.h"

namespace {

constexpr std::uint32_t blue = 0x0000AA;  // the key program's background
constexpr std::uint32_t black = 0x000000;

using e2e::pause_ms;

// The key-showing program, started and ready to read keys in its window.
struct key_program : e2e::windowed_session {
  explicit key_program(const std::vector<std::string>& args = {})
      : windowed_session(e2e::program_path("e2e_keys"), args) {
    if (window != 0 && !e2e::wait_for_output(program, "ready\n", 2000)) window = 0;
  }
};

// Polls until the program has written `count` key lines; returns them.
std::vector<std::string> wait_for_keys(const e2e::program& p, std::size_t count, int timeout_ms = 2000) {
  const long long deadline = e2e::now_ms() + timeout_ms;
  for (;;) {
    std::vector<std::string> keys = e2e::key_lines(p.output());
    if (keys.size() >= count || e2e::now_ms() >= deadline) return keys;
    pause_ms(10);
  }
}

// Whether the program's "tick" lines stop for `ms` milliseconds (after a settling time for a
// tick already under way).
bool ticks_stopped_for(const e2e::program& p, int ms) {
  pause_ms(150);
  const int before = e2e::tick_count(p.output());
  pause_ms(ms);
  return e2e::tick_count(p.output()) == before;
}

// Whether new "tick" lines arrive within `timeout_ms`.
bool ticks_resume(const e2e::program& p, int timeout_ms) {
  const int before = e2e::tick_count(p.output());
  const long long deadline = e2e::now_ms() + timeout_ms;
  while (e2e::now_ms() < deadline) {
    if (e2e::tick_count(p.output()) >= before + 2) return true;
    pause_ms(20);
  }
  return false;
}

TEST(E2eKeys, TheKeysOfAGameArriveWithTheirCharacterAndScanCodes) {
  key_program k;
  ASSERT_NE(k.window, 0u) << k.program.output();
  struct case_row {
    const char* key;       // as xdotool names it
    const char* expected;  // the line the program writes
  };
  // The arrows' scan codes 72, 80, 75 and 77 are the characters "H", "P", "K" and "M".
  const std::vector<case_row> cases = {
      {"Up", "key 0 72"},    {"Down", "key 0 80"}, {"Left", "key 0 75"},  {"Right", "key 0 77"},
      {"Escape", "key 27"},  {"Return", "key 13"}, {"space", "key 32"},   {"ctrl+a", "key 1"},
      {"alt+a", "key 0 30"}, {"a", "key 97"},      {"shift+a", "key 65"},
  };
  std::vector<std::string> expected;
  for (const case_row& row : cases) {
    k.x.press_key(k.window, row.key);
    expected.push_back(row.expected);
  }
  EXPECT_EQ(wait_for_keys(k.program, expected.size()), expected);
  // The codes are on the screen too: white text below the heading, one row per key.
  const int last_row = static_cast<int>(cases.size()) + 1;  // heading on row 1
  int white_in_last_key_row = 0;
  const long long deadline = e2e::now_ms() + 1000;
  while (white_in_last_key_row <= 20 && e2e::now_ms() < deadline) {
    const std::vector<std::uint32_t> shot = k.x.screenshot(k.window, 640, 400);
    ASSERT_EQ(shot.size(), 640u * 400u);
    white_in_last_key_row = 0;
    for (int y = (last_row - 1) * 16; y < last_row * 16; ++y) {
      for (int x = 0; x < 80; ++x) white_in_last_key_row += shot[y * 640 + x] == 0xFFFFFF;
    }
    pause_ms(30);
  }
  EXPECT_GT(white_in_last_key_row, 20);
  EXPECT_FALSE(k.program.wait_exit(0).has_value());
}

TEST(E2eKeys, PauseFreezesTheProgramUntilTheNextKeyWhichItNeverSees) {
  key_program k({"ticks"});
  ASSERT_NE(k.window, 0u) << k.program.output();
  ASSERT_TRUE(ticks_resume(k.program, 1000)) << "the program does not tick";

  k.x.press_key(k.window, "Pause");
  EXPECT_TRUE(ticks_stopped_for(k.program, 500)) << "still running after Pause";
  k.x.press_key(k.window, "x");  // ends the pause and is swallowed
  EXPECT_TRUE(ticks_resume(k.program, 1000)) << "still frozen after the key that ends the pause";
  k.x.press_key(k.window, "y");
  EXPECT_EQ(wait_for_keys(k.program, 1), std::vector<std::string>{"key 121"});
  pause_ms(200);
  EXPECT_EQ(e2e::key_lines(k.program.output()), std::vector<std::string>{"key 121"});
}

TEST(E2eKeys, ClosingTheWindowWhilePausedEndsTheProcessWithCode0) {
  key_program k({"ticks"});
  ASSERT_NE(k.window, 0u) << k.program.output();
  k.x.press_key(k.window, "Pause");
  ASSERT_TRUE(ticks_stopped_for(k.program, 300));
  ASSERT_NO_FATAL_FAILURE(e2e::closing_ends_with_code(k.x, k.window, k.program, 0, 1000));
}

TEST(E2eKeys, CtrlBreakEndsTheProcessWithCode0AndNoKeyRead) {
  key_program k;
  ASSERT_NE(k.window, 0u) << k.program.output();
  ASSERT_NO_FATAL_FAILURE(
      e2e::request_ends_with_code(k.program, 0, 1000, "Ctrl+Break", [&] { k.x.press_key(k.window, "ctrl+Pause"); }));
  EXPECT_TRUE(e2e::key_lines(k.program.output()).empty()) << k.program.output();
}

TEST(E2eKeys, AltEnterCyclesThroughFourFullScreenStatesBackToTheWindow) {
  key_program k;
  ASSERT_NE(k.window, 0u) << k.program.output();
  ASSERT_TRUE(k.x.wait_for_client_size(k.window, 640, 400, 1000));
  e2e::window_manager manager;
  ASSERT_TRUE(manager.started()) << "openbox could not be started";
  ASSERT_TRUE(manager.wait_until_managed(k.window, 3000)) << "the window manager did not take the window";
  pause_ms(200);

  // Polls until the full-screen picture shows the frame at the top (stretched) or a black bar
  // there with the frame below it (aspect kept: 640x400 scaled by 2 is 1280x800 at y 112), and
  // the heading's letters with (smoothed) or without blended colours at their edges; the picture
  // must hold for three screenshots in a row, so that a passing moment of a change does not count.
  const auto wait_for_full_screen = [&](bool aspect_kept, bool smoothed) {
    const long long deadline = e2e::now_ms() + 2000;
    int in_a_row = 0;
    while (e2e::now_ms() < deadline) {
      bool holds = false;
      const e2e::display::geometry g = k.x.client_geometry(k.window);
      if (g.width == 1280 && g.height == 1024) {
        const std::vector<std::uint32_t> shot = k.x.screenshot(k.window, 1280, 1024);
        const int frame_top = aspect_kept ? 112 : 0;
        int blended = 0;
        for (int y = frame_top; y < frame_top + 40; ++y) {
          for (int x = 0; x < 200; ++x) {
            const std::uint32_t color = shot[y * 1280 + x];
            blended += color != blue && color != 0xFFFFFF && color != black;
          }
        }
        const bool placed = shot[50 * 1280 + 640] == (aspect_kept ? black : blue) && shot[600 * 1280 + 640] == blue;
        holds = placed && (blended > 20) == smoothed;
      }
      in_a_row = holds ? in_a_row + 1 : 0;
      if (in_a_row == 3) return true;
      pause_ms(30);
    }
    return false;
  };

  k.x.press_key(k.window, "alt+Return");
  EXPECT_TRUE(wait_for_full_screen(false, false)) << "not full screen and stretched after one Alt+Enter";
  k.x.press_key(k.window, "alt+Return");
  EXPECT_TRUE(wait_for_full_screen(false, true)) << "stretched and smoothed";
  k.x.press_key(k.window, "alt+Return");
  EXPECT_TRUE(wait_for_full_screen(true, false)) << "aspect kept";
  k.x.press_key(k.window, "alt+Return");
  EXPECT_TRUE(wait_for_full_screen(true, true)) << "aspect kept and smoothed";
  k.x.press_key(k.window, "alt+Return");
  EXPECT_TRUE(k.x.wait_for_client_size(k.window, 640, 400, 2000)) << "not back in a 640x400 window";
  // The cycle starts again: stretched, smoothing off.
  k.x.press_key(k.window, "alt+Return");
  EXPECT_TRUE(wait_for_full_screen(false, false)) << "the second cycle does not start stretched without smoothing";
  for (int i = 0; i < 4; ++i) k.x.press_key(k.window, "alt+Return");
  EXPECT_TRUE(k.x.wait_for_client_size(k.window, 640, 400, 2000)) << "not back in a 640x400 window";
  // Alt+Enter is the system's own: nothing reached the program.
  k.x.press_key(k.window, "b");
  EXPECT_EQ(wait_for_keys(k.program, 1), std::vector<std::string>{"key 98"});
  EXPECT_FALSE(k.program.wait_exit(0).has_value());
}

TEST(E2eKeys, AProgramPollingForKeysLeavesMostOfAProcessorFree) {
  key_program k;
  ASSERT_NE(k.window, 0u) << k.program.output();
  pause_ms(300);
  const double before = e2e::processor_seconds(k.program.pid());
  const long long started = e2e::now_ms();
  pause_ms(10000);
  const double used = e2e::processor_seconds(k.program.pid()) - before;
  const double seconds = static_cast<double>(e2e::now_ms() - started) / 1000.0;
  const double share = 100.0 * used / seconds;
  std::printf(
      "processor use of the whole process while polling read_key: %.1f%% of one core "
      "(%.2f s over %.2f s)\n",
      share, used, seconds);
  EXPECT_LT(share, 80.0) << "polling for keys keeps a whole core busy";
  // Still reading keys at the end.
  k.x.press_key(k.window, "z");
  EXPECT_EQ(wait_for_keys(k.program, 1), std::vector<std::string>{"key 122"});
}

}  // namespace
