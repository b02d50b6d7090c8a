// The title, the menu with its marker and the closing screen, driven through the real key buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/game_state.h"
#include "game/main_flow.h"
#include "runtime/base/flags.h"
#include "runtime/host/input/keyboard.h"
#include "support/expected_screen.h"
#include "support/headless_program.h"

namespace {

using test_support::expected_screen;
using test_support::headless_program;

constexpr std::uint8_t red = 4;
constexpr std::uint8_t blue = 1;

// The fourteen lines of the title, printed in red from the top-left corner.
expected_screen title_fixture() {
  const char* lines[] = {"      Vormentaquill inc. presents ",
                         "          Skellwarden 3d demo",
                         "           Demo version 1.00      ",
                         game::author_credit,
                         "                  1998            ",
                         "",
                         "",
                         "            Arrow keys move",
                         "",
                         "              Escape quits",
                         "",
                         "              Space jumps",
                         "",
                         "       <Press any key to continue>"};
  expected_screen fixture;
  for (int row = 1; row <= 14; ++row) fixture.print(row, 1, lines[row - 1], red);
  return fixture;
}

// The menu's four items at column 40 of rows 5, 10, 15 and 20, and the disc of the selected item.
expected_screen menu_fixture(std::uint8_t color, int selected) {
  expected_screen fixture;
  fixture.print(5, 40, "Start Game", color);
  fixture.print(10, 40, "Veiw high Scores", color);
  fixture.print(15, 40, "Veiw intro", color);
  fixture.print(20, 40, "quit game", color);
  for (int y = 0; y < expected_screen::height; ++y) {
    for (int x = 0; x < expected_screen::width; ++x) {
      if (std::hypot(x - 180.0, y - (80.0 * selected - 10)) <= 20.0) fixture.set(x, y, blue);
    }
  }
  return fixture;
}

// The marker's outline is walked by the circle algorithm: pixels near radius 20 are left out of
// the comparison, everything inside and outside that ring is compared exactly.
bool near_a_marker_outline(int x, int y) {
  for (int item = 1; item <= 4; ++item) {
    const double r = std::hypot(x - 180.0, y - (80.0 * item - 10));
    if (r > 19.0 && r < 21.5) return true;
  }
  return false;
}

std::string compare_menu(std::uint8_t color, int selected) {
  return test_support::compare_screen(test_support::screen_copy(), menu_fixture(color, selected),
                                      near_a_marker_outline);
}

expected_screen closing_fixture(std::uint8_t color) {
  const char* lines[] = {"         Thank you for playing",
                         "          Skellwarden 3d demo",
                         "           Demo version 1.00      ",
                         game::author_credit,
                         "                  1998            ",
                         "",
                         game::maker_line,
                         game::maker_address,
                         "",
                         game::donation_line_1,
                         game::donation_line_2,
                         game::donation_line_3,
                         "       <Press escape to continue>"};
  expected_screen fixture;
  for (int row = 1; row <= 13; ++row) fixture.print(row, 1, lines[row - 1], color);
  return fixture;
}

// Starts the program and passes the title with a key.
void reach_menu(headless_program& program) {
  ASSERT_TRUE(program.settle());
  program.press(' ');
  ASSERT_TRUE(program.settle());
}

TEST(MainFlowTest, TitleShowsItsFourteenLinesAndAnyKeyLeavesIt) {
  // An arrow key, Escape and Enter each leave the title, and none of them reaches the menu.
  for (std::int32_t key : {rt::key_up, 27, 13}) {
    headless_program program(game::main_program);
    ASSERT_TRUE(program.settle());
    EXPECT_EQ(test_support::compare_screen(test_support::screen_copy(), title_fixture()), "");

    program.press(key);
    ASSERT_TRUE(program.settle());
    EXPECT_EQ(compare_menu(red, 1), "") << "key " << key;
    ASSERT_TRUE(program.freeze());
    EXPECT_EQ(game::menu_choice, 1) << "key " << key;
    EXPECT_EQ(game::stage_number, 1);
  }
}

TEST(MainFlowTest, MarkerMovesWithTheArrowsAndWrapsAround) {
  headless_program program(game::main_program);
  reach_menu(program);
  struct step {
    std::int32_t key;
    int selected;
  };
  // Up from item 1 wraps to 4, down from 4 wraps to 1; a key that is no arrow changes nothing.
  for (step s : {step{rt::key_up, 4}, step{rt::key_down, 1}, step{rt::key_down, 2}, step{'x', 2}, step{rt::key_left, 2},
                 step{rt::key_up, 1}, step{rt::key_up, 4}, step{rt::key_up, 3}}) {
    program.press(s.key);
    ASSERT_TRUE(program.settle());
    EXPECT_EQ(compare_menu(red, s.selected), "") << "after key " << s.key;
    ASSERT_TRUE(program.freeze());
    EXPECT_EQ(game::menu_choice, static_cast<float>(s.selected));
    program.thaw();
  }
}

TEST(MainFlowTest, EnterOnTheMiddleItemsDoesNothing) {
  headless_program program(game::main_program);
  reach_menu(program);
  for (int item = 2; item <= 3; ++item) {
    program.press(rt::key_down);
    ASSERT_TRUE(program.settle());
    const std::uint64_t reads_before = test_support::clock_reads();
    program.press(13);
    ASSERT_TRUE(program.settle());
    EXPECT_EQ(compare_menu(red, item), "");
    EXPECT_EQ(test_support::clock_reads(), reads_before) << "no game was started";
    ASSERT_TRUE(program.freeze());
    EXPECT_EQ(game::menu_choice, static_cast<float>(item));
    program.thaw();
  }
}

TEST(MainFlowTest, QuitShowsTheClosingScreenAndOnlyEscapeEndsIt) {
  headless_program program(game::main_program);
  reach_menu(program);
  for (int i = 0; i < 3; ++i) program.press(rt::key_down);
  ASSERT_TRUE(program.settle());
  program.press(13);
  ASSERT_TRUE(program.settle());
  // No game was played: the closing screen keeps the title's red.
  EXPECT_EQ(test_support::compare_screen(test_support::screen_copy(), closing_fixture(red)), "");

  for (std::int32_t key : {13, int{' '}, rt::key_up, rt::key_down, int{'q'}}) {
    program.press(key);
    ASSERT_TRUE(program.settle());
  }
  EXPECT_EQ(test_support::compare_screen(test_support::screen_copy(), closing_fixture(red)), "");
  EXPECT_EQ(rt::exit_requested.load(), 0);

  // Escape: the run-time's closing prompt on the last text row, then any key ends the program.
  // The prompt throws away the keys already waiting once it is printed; the program's first sleep
  // after that is in the prompt's wait for a key, which a key pressed now ends.
  program.press(27);
  expected_screen prompted = closing_fixture(red);
  prompted.print(30, 1, "Press any key to continue", red);
  // A program that missed the key would go on sleeping in its polls: a thousand sleeps are far
  // more than the prompt and the end take.
  constexpr int sleep_limit = 1000;
  const auto prompt_shown = [&] { return test_support::compare_screen(test_support::screen_copy(), prompted).empty(); };
  for (int sleeps = 0; sleeps < sleep_limit && !prompt_shown() && !program.parked(); ++sleeps) {
    ASSERT_TRUE(program.wait_for_sleep());
  }
  ASSERT_TRUE(prompt_shown()) << test_support::compare_screen(test_support::screen_copy(), prompted);
  ASSERT_TRUE(program.wait_for_sleep());
  EXPECT_FALSE(program.parked());
  EXPECT_EQ(rt::exit_requested.load(), 0);
  program.press('a');
  for (int sleeps = 0; sleeps < sleep_limit && !program.parked(); ++sleeps) ASSERT_TRUE(program.wait_for_sleep());
  ASSERT_TRUE(program.parked());
  EXPECT_EQ(rt::exit_requested.load(), 1);
  EXPECT_TRUE(program.dialogs().empty());
}

TEST(MainFlowTest, AfterAGameTheMenuAndTheClosingScreenAreWhite) {
  headless_program program(game::main_program);
  reach_menu(program);
  program.press(13);
  ASSERT_TRUE(program.run_until([] { return test_support::clock_reads() >= 4; }));
  program.thaw();
  // Escape is read by the next frame, which ends after its own wait: the program sleeps on the
  // clock in the wait of the frame under way and in that of the next one.
  program.press(27);
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_TRUE(program.wait_for_clock_sleep()) << "frame " << frame;
    test_support::advance_clock(110);
  }
  ASSERT_TRUE(program.settle());
  EXPECT_EQ(compare_menu(15, 1), "");
  program.press(rt::key_up);
  ASSERT_TRUE(program.settle());
  program.press(13);
  ASSERT_TRUE(program.settle());
  EXPECT_EQ(test_support::compare_screen(test_support::screen_copy(), closing_fixture(15)), "");
}

}  // namespace
