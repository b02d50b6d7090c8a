// The window of a program on the process spine: its title and size, the close button, and a
// start without a display.
#include <gtest/gtest.h>

#include "support/e2e.h"
#include "support/test_steps.h"

namespace {

TEST(E2eWindow, OpensTitledUntitledWithA640By400ClientArea) {
  e2e::display x;
  ASSERT_TRUE(x.ok()) << "no X display";
  const long long started = e2e::now_ms();
  // Start-up waits for the turn of a wall-clock second first.
  e2e::windowed_program game(x, e2e::program_path("e2e_idle"), {}, 2500);
  const unsigned long window = game.window();
  ASSERT_NE(window, 0u) << game.output();
  EXPECT_LT(e2e::now_ms() - started, 2500);
  EXPECT_TRUE(x.wait_for_client_size(window, 640, 400, 500));
  EXPECT_FALSE(game.wait_exit(0).has_value());
}

TEST(E2eWindow, TheCloseButtonEndsTheProcessWithCode0WithinASecond) {
  e2e::windowed_session session(e2e::program_path("e2e_idle"));
  ASSERT_TRUE(session.opened());
  auto& [x, game, window] = session;
  ASSERT_NO_FATAL_FAILURE(e2e::closing_ends_with_code(x, window, game, 0, 1000));
  EXPECT_EQ(x.wait_for_window("Untitled", game.pid(), 0), 0u) << "the window outlived its process";
}

TEST(E2eWindow, WithoutADisplayTheProcessEndsWithCode1AndSaysWhy) {
  e2e::program game(e2e::program_path("e2e_idle"), {}, false);
  const std::optional<int> code = game.wait_exit(4000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 1);
  const std::string output = game.output();
  EXPECT_NE(output.find("window"), std::string::npos) << output;
}

}  // namespace
