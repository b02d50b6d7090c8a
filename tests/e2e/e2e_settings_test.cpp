// The settings file with the real game in a window: a scale from the file opens the window at it
// and an option wins over it, a damaged file gets one line and the game starts, and Alt+Enter's
// full-screen choice is remembered in the file for the next start, the player's other lines kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/temporary_files.h"

namespace {

namespace fs = std::filesystem;

// A config folder of the test's own with `text` as its settings file.
struct config_home {
  explicit config_home(const std::string& text) {
    fs::create_directories(scratch.path() / "skellwarden");
    std::ofstream(settings_file(), std::ios::binary) << text;
  }
  std::string settings_file() const { return (scratch.path() / "skellwarden" / "settings.ini").string(); }
  std::string variable() const { return "XDG_CONFIG_HOME=" + scratch.path().string(); }
  test_support::scratch_folder scratch{"skell-e2e-settings"};
};

// The client width once it holds still at `width`, polled; 0 when it does not come.
bool width_comes_to(e2e::display& x, unsigned long window, int width) {
  const long long deadline = e2e::now_ms() + 3000;
  while (e2e::now_ms() < deadline) {
    if (x.client_geometry(window).width == width) return true;
    e2e::pause_ms(30);
  }
  return false;
}

TEST(E2eSettings, TheFilesScaleOpensTheWindowAndTheOptionWinsOverIt) {
  e2e::display x;
  ASSERT_TRUE(x.ok());
  config_home home("window_scale = 2\n");
  {
    e2e::windowed_program game(x, e2e::game_path(), {}, {home.variable()});
    ASSERT_NE(game.window(), 0u) << game.output();
    EXPECT_TRUE(width_comes_to(x, game.window(), 1280)) << x.client_geometry(game.window()).width;
    EXPECT_EQ(game.output(), "");
  }
  {
    e2e::windowed_program game(x, e2e::game_path(), {"--scale", "1"}, {home.variable()});
    ASSERT_NE(game.window(), 0u) << game.output();
    EXPECT_TRUE(width_comes_to(x, game.window(), 640)) << x.client_geometry(game.window()).width;
  }
}

TEST(E2eSettings, ADamagedFileGetsOneLineAndTheGameStarts) {
  e2e::display x;
  ASSERT_TRUE(x.ok());
  config_home home(std::string("\x7f"
                               "ELF\x02\x01\x01\0\0\0",
                               10) +
                   "\nwindow_scale = 1\nfullscreen = maybe\n");
  e2e::windowed_program game(x, e2e::game_path(), {}, {home.variable()});
  ASSERT_NE(game.window(), 0u) << game.output();
  EXPECT_EQ(game.output(), "skellwarden: " + home.settings_file() +
                               ":1: bytes that are no text; the line is ignored (and 1 more lines not taken)\n");
}

TEST(E2eSettings, AltEnterIsRememberedForTheNextStartWithThePlayersLinesKept) {
  e2e::display x;
  ASSERT_TRUE(x.ok());
  config_home home("# mine\nwindow_scale = 1\nfullscreen = false\n");
  {
    e2e::windowed_program game(x, e2e::game_path(), {}, {home.variable()});
    ASSERT_NE(game.window(), 0u) << game.output();
    // Both keys reach the window thread in their order: the step is taken before the end.
    x.press_key(game.window(), "alt+Return");
    x.press_key(game.window(), "ctrl+Pause");
    const std::optional<int> code = game.wait_exit(3000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
  }
  EXPECT_EQ(test_support::file_bytes(home.settings_file()), "# mine\nwindow_scale = 1\nfullscreen = true\n");
  e2e::program settings(e2e::game_path(), {"--settings"}, {home.variable()});
  ASSERT_EQ(settings.wait_exit(3000), std::optional<int>(0));
  EXPECT_NE(settings.output().find("fullscreen = true                (file)\n"), std::string::npos)
      << settings.output();
}

}  // namespace
