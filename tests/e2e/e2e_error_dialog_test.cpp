// The unhandled-error dialog of a running program: Yes goes on, No ends the process; closing the
// window while the dialog waits ends it too; a critical error shows its box and ends with code 2.
// Every box is on the screen above the game window and has the keyboard focus, whether it came
// before the window or after it, with a window manager or without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"
#include "support/keys_session.h"

namespace {

constexpr const char* first_title = "Unhandled Error #5";
constexpr const char* second_title = "Unhandled Error #6";

using e2e::pause_ms;

TEST(E2eErrorDialog, YesGoesOnWithTheNextStatementAndNoEndsWithCode0) {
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

TEST(E2eErrorDialog, ClosingTheWindowWhileTheDialogWaitsEndsTheProcessAndTheBox) {
  e2e::display x;
  ASSERT_TRUE(x.ok());
  ASSERT_FALSE(x.window_shown(first_title)) << "a box of an earlier run is still open";
  // The program thread runs before the window opens: either may come first.
  e2e::windowed_program game(x, e2e::program_path("e2e_error"));
  const unsigned long window = game.window();
  ASSERT_NE(window, 0u) << game.output();
  ASSERT_NE(x.wait_for_window(first_title, 0, 4000), 0u) << game.output();
  x.close_window(window);
  const std::optional<int> code = game.wait_exit(1000);
  ASSERT_TRUE(code.has_value()) << "the dialog held the process";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(x.wait_for_window(first_title, 0, 0), 0u) << "the box outlived its process";
  EXPECT_EQ(x.wait_for_window("Untitled", game.pid(), 0), 0u) << "the window outlived its process";
}

TEST(E2eErrorDialog, DivisionByZeroShowsTheCriticalBoxAndEndsWithCode2) {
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

// The bands of rows of a box's client area, as the screen shows it, that hold anything other
// than its top-left pixel (the box's background): one for each line of its text and one for its
// row of buttons. Where the game window covers the box, wholly or in part, the count differs.
int drawn_bands(const std::vector<std::uint32_t>& pixels, int width) {
  if (pixels.empty() || width <= 0) return 0;
  const std::uint32_t background = pixels[0];
  int bands = 0;
  bool in_band = false;
  for (auto row = pixels.begin(); row != pixels.end(); row += width) {
    const bool drawn = std::any_of(row, row + width, [background](std::uint32_t p) { return p != background; });
    if (drawn && !in_band) ++bands;
    in_band = drawn;
  }
  return bands;
}

// Waits until the screen shows every line of the box's text and its buttons, then checks that it
// still does a moment later, once the game window has had time to draw over it if it were above.
testing::AssertionResult box_readable_on_screen(e2e::display& x, unsigned long box, int text_lines) {
  const int wanted = text_lines + 1;
  int seen = 0;
  for (const int wait_ms : {5000, 0}) {
    const long long deadline = e2e::now_ms() + wait_ms;
    for (;;) {
      const e2e::display::geometry area = x.client_geometry(box);
      seen = drawn_bands(x.screen_pixels(area), area.width);
      if (seen == wanted || e2e::now_ms() >= deadline) break;
      pause_ms(20);
    }
    if (seen != wanted) {
      return testing::AssertionFailure() << "the screen shows " << seen << " bands of the box's " << wanted
                                         << " (text lines and buttons)";
    }
    pause_ms(400);
  }
  return testing::AssertionSuccess();
}

struct box_answer {
  const char* title;
  int text_lines;
  const char* key;  // pressed wherever the focus is: Return is Yes (or OK), Escape is No
};

struct box_case {
  const char* name;
  const char* program;
  bool errors_after_a_key;  // the program raises its errors once a key is typed into its window
  bool window_manager;
  std::vector<box_answer> boxes;
  int exit_code;
};

void PrintTo(const box_case& c, std::ostream* out) { *out << c.name; }

class E2eBoxAboveWindow : public testing::TestWithParam<box_case> {};

const std::vector<box_answer> yes_then_no = {{first_title, 3, "Return"}, {second_title, 3, "Escape"}};
const std::vector<box_answer> critical_ok = {{"Critical Error", 1, "Return"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, E2eBoxAboveWindow,
    testing::Values(
        box_case{"error_before_the_window_without_window_manager", "e2e_error", false, false, yes_then_no, 0},
        box_case{"error_before_the_window_with_openbox", "e2e_error", false, true, yes_then_no, 0},
        box_case{"error_after_the_window_without_window_manager", "e2e_error_after_key", true, false, yes_then_no, 0},
        box_case{"error_after_the_window_with_openbox", "e2e_error_after_key", true, true, yes_then_no, 0},
        box_case{"critical_error_without_window_manager", "e2e_fpe", false, false, critical_ok, 2},
        box_case{"critical_error_with_openbox", "e2e_fpe", false, true, critical_ok, 2}),
    [](const testing::TestParamInfo<box_case>& info) { return std::string(info.param.name); });

TEST_P(E2eBoxAboveWindow, EveryBoxIsReadableAboveTheWindowAndAnsweredByKeysTypedAnywhere) {
  const box_case& c = GetParam();
  e2e::display x;
  ASSERT_TRUE(x.ok());
  ASSERT_FALSE(x.window_shown(c.boxes.front().title)) << "a box of an earlier run is still open";
  std::optional<e2e::window_manager> manager;
  if (c.window_manager) {
    manager.emplace();
    ASSERT_TRUE(manager->started()) << "openbox could not be started";
    pause_ms(500);  // the window manager is ready for new windows
  }
  e2e::windowed_program game(x, e2e::program_path(c.program));
  const unsigned long window = game.window();
  ASSERT_NE(window, 0u) << game.output();
  if (c.errors_after_a_key) x.press_key(window, "space");
  for (const box_answer& answer : c.boxes) {
    SCOPED_TRACE(answer.title);
    const unsigned long box = x.wait_for_window(answer.title, 0, 4000);
    ASSERT_NE(box, 0u) << game.output();
    // A focus that followed the pointer would go to the game window.
    x.move_pointer_into(window);
    EXPECT_TRUE(box_readable_on_screen(x, box, answer.text_lines));
    x.press_key_where_focused(answer.key);
    ASSERT_TRUE(x.wait_until_gone(box, 3000)) << answer.key << " typed where the focus is did not answer the box";
  }
  const std::optional<int> code = game.wait_exit(2000);
  ASSERT_TRUE(code.has_value()) << "still running after the last box";
  EXPECT_EQ(*code, c.exit_code);
  if (c.boxes.size() > 1) {
    EXPECT_NE(game.output().find("WENT ON"), std::string::npos) << game.output();
  }
}

// Without a window manager nobody but the program gives its window the keyboard back when a box
// that held it closes: keys typed then must reach the program, wherever the pointer is.
TEST(E2eErrorDialog, WithoutAWindowManagerTheWindowHasTheKeyboardAgainOnceTheBoxesAreAnswered) {
  e2e::display x;
  ASSERT_TRUE(x.ok());
  ASSERT_FALSE(x.window_shown(first_title)) << "a box of an earlier run is still open";
  e2e::windowed_program game(x, e2e::program_path("e2e_error_after_key"));
  const unsigned long window = game.window();
  ASSERT_NE(window, 0u) << game.output();
  x.press_key(window, "space");
  for (const char* title : {first_title, second_title}) {
    const unsigned long box = x.wait_for_window(title, 0, 4000);
    ASSERT_NE(box, 0u) << game.output();
    x.press_key_where_focused("Return");  // Yes
    ASSERT_TRUE(x.wait_until_gone(box, 3000)) << title;
  }
  const e2e::display::geometry area = x.client_geometry(window);
  ASSERT_GT(area.x, 0) << "the pointer's corner lies inside the window";
  x.move_pointer_to(0, 0);
  x.press_key_where_focused("space");
  EXPECT_TRUE(e2e::wait_for_output(game, "KEY AFTER THE BOXES", 3000)) << game.output();
}

}  // namespace
