// The unhandled-error dialog of a running program: Yes goes on, No ends the process; closing the
// window while the dialog waits ends it too; a critical error shows its box and ends with code 2.
#include <gtest/gtest.h>

#include "support/e2e.h"

namespace {

constexpr const char* first_title = "Unhandled Error #5";
constexpr const char* second_title = "Unhandled Error #6";

TEST(e2e_error_dialog, yes_goes_on_with_the_next_statement_and_no_ends_with_code_0) {
  e2e::display x;
  ASSERT_TRUE(x.ok());
  ASSERT_FALSE(x.window_shown(first_title)) << "a box of an earlier run is still open";
  e2e::program game(e2e::program_path("e2e_error"));
  const unsigned long box = x.wait_for_window(first_title, 0, 4000);
  ASSERT_NE(box, 0u) << game.output();
  EXPECT_NE(game.output().find("BOX Unhandled Error #5|Line: 58 (in main module)\nIllegal function call\nContinue?\n"),
            std::string::npos)
      << game.output();
  EXPECT_NE(x.wait_for_window("Untitled", game.pid(), 4000), 0u)
      << "the game window opens meanwhile: " << game.output() << (game.wait_exit(0) ? " (ended)" : " (running)");
  ASSERT_TRUE(x.answer_box(box, "Return"));  // Yes

  const unsigned long second = x.wait_for_window(second_title, 0, 2000);
  ASSERT_NE(second, 0u) << game.output();
  EXPECT_NE(game.output().find("WENT ON"), std::string::npos);
  EXPECT_NE(game.output().find("BOX Unhandled Error #6|Line: 60 (in main module)\nOverflow\nContinue?"),
            std::string::npos);
  ASSERT_TRUE(x.answer_box(second, "Escape"));  // No
  const long long answered = e2e::now_ms();
  const std::optional<int> code = game.wait_exit(1000);
  ASSERT_TRUE(code.has_value()) << "still running after No";
  EXPECT_EQ(*code, 0);
  EXPECT_LT(e2e::now_ms() - answered, 1000);
}

TEST(e2e_error_dialog, closing_the_window_while_the_dialog_waits_ends_the_process_and_the_box) {
  e2e::display x;
  ASSERT_TRUE(x.ok());
  ASSERT_FALSE(x.window_shown(first_title)) << "a box of an earlier run is still open";
  e2e::program game(e2e::program_path("e2e_error"));
  // The program thread runs before the window opens: either may come first.
  const unsigned long window = x.wait_for_window("Untitled", game.pid(), 4000);
  ASSERT_NE(window, 0u);
  ASSERT_NE(x.wait_for_window(first_title, 0, 4000), 0u) << game.output();
  x.close_window(window);
  const std::optional<int> code = game.wait_exit(1000);
  ASSERT_TRUE(code.has_value()) << "the dialog held the process";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(x.wait_for_window(first_title, 0, 0), 0u) << "the box outlived its process";
  EXPECT_EQ(x.wait_for_window("Untitled", game.pid(), 0), 0u) << "the window outlived its process";
}

TEST(e2e_error_dialog, division_by_zero_shows_the_critical_box_and_ends_with_code_2) {
  e2e::display x;
  ASSERT_TRUE(x.ok());
  ASSERT_FALSE(x.window_shown("Critical Error")) << "a box of an earlier run is still open";
  e2e::program game(e2e::program_path("e2e_fpe"));
  const unsigned long box = x.wait_for_window("Critical Error", 0, 4000);
  ASSERT_NE(box, 0u) << game.output();
  ASSERT_TRUE(x.answer_box(box, "Return"));
  const std::optional<int> code = game.wait_exit(1500);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 2);
}

}  // namespace
