// How the game starts as a player or a packager meets it: the host options that answer without a
// window, a quiet start (nothing on standard error with a display, one line without), the window
// scale and a full-screen start.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"
#include "support/keys_session.h"
#include "support/test_steps.h"

namespace {

using e2e::game_path;

using e2e::pause_ms;

int line_count(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

struct answer_case {
  const char* name;
  std::vector<std::string> args;
  int exit_code;
  const char* output_start;  // what the output begins with
  int lines;                 // how many lines it has; 0: any number
};

// These answer before a window is asked for, so they run without a display.
TEST(E2eStart, HelpVersionAndBadOptionsAnswerWithoutADisplay) {
  const answer_case cases[] = {
      {"help", {"--help"}, 0, "usage: skellwarden [--fullscreen] [--scale N]", 0},
      {"short help", {"-h"}, 0, "usage: skellwarden ", 0},
      {"version", {"--version"}, 0, "skellwarden ", 1},
      {"version after another option", {"--fullscreen", "--version"}, 0, "skellwarden ", 1},
      {"unknown option", {"--bogus"}, 2, "skellwarden: unrecognised option '--bogus'\nusage: ", 2},
      {"unknown short option", {"-x", "level"}, 2, "skellwarden: unrecognised option '-x'\nusage: ", 2},
      {"help beside an unknown option",
       {"--help", "--bogus"},
       2,
       "skellwarden: unrecognised option '--bogus'\nusage: ",
       2},
      {"ambiguous abbreviation",
       {"--s", "2"},
       2,
       "skellwarden: option '--s' is ambiguous: it could be --scale or --screenshot-dir\nusage: ",
       2},
      {"scale without a value", {"--scale"}, 2, "skellwarden: option '--scale' needs a value\nusage: ", 2},
      {"scale of zero", {"--scale=0"}, 2, "skellwarden: --scale needs a whole number", 1},
      {"screenshot folder missing",
       {"--screenshot-dir", "/nonexistent/folder"},
       2,
       "skellwarden: --screenshot-dir '/nonexistent/folder': ",
       1},
  };
  for (const answer_case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::program game(game_path(), c.args, false);
    const std::optional<int> code = game.wait_exit(4000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, c.exit_code);
    const std::string output = game.output();
    EXPECT_EQ(output.rfind(c.output_start, 0), 0u) << output;
    if (c.lines > 0) {
      EXPECT_EQ(line_count(output), c.lines) << output;
    }
  }
}

TEST(E2eStart, WithoutAnyDisplayTheGameWritesExactlyOneLineAndEndsWithCode1) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"--scale", "2"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    // No DISPLAY, no WAYLAND_DISPLAY and no XDG_RUNTIME_DIR.
    e2e::program game(game_path(), args, false);
    const std::optional<int> code = game.wait_exit(4000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(game.output(), "Cannot open the window: no display (x11 not available)\n");
  }
}

TEST(E2eStart, ANormalStartWritesNothing) {
  e2e::windowed_session session(game_path());
  ASSERT_TRUE(session.opened());
  auto& [x, game, window] = session;
  pause_ms(500);  // the title screen is up and running
  x.close_window(window);
  const std::optional<int> code = game.wait_exit(2000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(game.output(), "");
}

TEST(E2eStart, Scale2DoublesTheWindowAndKeepsDoublingItAfterAScreenModeChange) {
  // The program starts on the 640 by 400 text screen and changes to the 640 by 480 mode 12.
  e2e::windowed_session session(e2e::program_path("e2e_screen_mode12"), {"--scale", "2"});
  ASSERT_TRUE(session.opened());
  auto& [x, program, window] = session;
  EXPECT_TRUE(x.wait_for_client_size(window, 1280, 960, 3000))
      << "client area " << x.client_geometry(window).width << " by " << x.client_geometry(window).height;
  EXPECT_FALSE(program.wait_exit(0).has_value());
  EXPECT_EQ(program.output(), "");
}

TEST(E2eStart, AScaleLargerThanTheDesktopIsRefusedWithOneLineAndCode2) {
  e2e::display x;
  ASSERT_TRUE(x.ok()) << "no X display";
  // test.sh's display is 1280 by 1024: twice 640 by 480 fits, three times does not.
  e2e::program program(e2e::program_path("e2e_screenshot"), {"--scale", "3"});
  const std::optional<int> code = program.wait_exit(4000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 2);
  EXPECT_EQ(program.output(),
            "Cannot open the window: --scale 3 does not fit the desktop of 1280 by 1024 pixels (2 is the largest)\n")
      << "the program ran before the refusal, or the line differs";
}

TEST(E2eStart, FullscreenStartsInFullScreenStretched) {
  e2e::display x;
  ASSERT_TRUE(x.ok()) << "no X display";
  e2e::window_manager manager;
  ASSERT_TRUE(manager.started()) << "openbox could not be started";
  pause_ms(500);  // the window manager is ready for new windows
  e2e::windowed_program program(x, e2e::program_path("e2e_screenshot"), {"--fullscreen"});
  const unsigned long window = program.window();
  ASSERT_NE(window, 0u) << program.output();
  ASSERT_TRUE(x.wait_for_client_size(window, 1280, 1024, 4000))
      << "client area " << x.client_geometry(window).width << " by " << x.client_geometry(window).height;
  // Stretched, not aspect kept: mode 12's 640 by 480 fills the screen with no black bar at the
  // top. Screen pixel (20, 5) is picture pixel (10, 2), colour 1 (blue), unblended; aspect kept it
  // would lie in the 32-pixel bar.
  const long long deadline = e2e::now_ms() + 3000;
  std::uint32_t seen = 0;
  while (e2e::now_ms() < deadline) {
    seen = x.screenshot(window, 1280, 1024)[5 * 1280 + 20] & 0xFFFFFF;
    if (seen == 0x0000AA) break;
    pause_ms(30);
  }
  EXPECT_EQ(seen, 0x0000AAu) << "not the stretched picture";
  EXPECT_FALSE(program.wait_exit(0).has_value());
}

}  // namespace
