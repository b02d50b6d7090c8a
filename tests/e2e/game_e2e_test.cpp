// The real game binary in a real window: a whole session through the keyboard, the close button
// during play, and the processor time the process takes in its waiting states.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"
#include "support/keys_session.h"
#include "support/test_steps.h"

namespace {

constexpr std::uint32_t red = 0xAA0000;
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t blue = 0x0000AA;

using e2e::game_path;

using e2e::pause_ms;

// Pixels of `color` in the text cells from `column` (1-based) of text row `row`, `length` wide.
int text_pixels(const std::vector<std::uint32_t>& shot, int row, int column, int length, std::uint32_t color) {
  int count = 0;
  for (int y = (row - 1) * 16; y < row * 16; ++y) {
    for (int x = (column - 1) * 8; x < (column - 1 + length) * 8; ++x) count += (shot[y * 640 + x] & 0xFFFFFF) == color;
  }
  return count;
}

// Share of one processor the process used over `ms` milliseconds, in percent.
double processor_use(pid_t pid, int ms) {
  const double before = e2e::processor_seconds(pid);
  pause_ms(ms);
  return 100.0 * (e2e::processor_seconds(pid) - before) / (ms / 1000.0);
}

TEST(GameE2e, AWholeSessionFromTheTitleToTheClosingPrompt) {
  e2e::windowed_session session(game_path());
  ASSERT_TRUE(session.opened());
  auto& [x, game, window] = session;
  ASSERT_TRUE(x.wait_for_client_size(window, 640, 480, 2000));

  // The title in red, "<Press any key to continue>" on row 14.
  ASSERT_TRUE(
      e2e::wait_for_picture(x, window, [](const auto& shot) { return text_pixels(shot, 14, 8, 27, red) > 100; }));
  std::printf("processor use at the title: %.1f%%\n", processor_use(game.pid(), 2000));

  x.press_key(window, "space");
  ASSERT_TRUE(e2e::wait_for_picture(x, window, [](const auto& shot) {
    return text_pixels(shot, 5, 40, 10, red) > 50 && (shot[70 * 640 + 180] & 0xFFFFFF) == blue;
  }));
  std::printf("processor use in the menu: %.1f%%\n", processor_use(game.pid(), 2000));

  // A game: sky and ground, then Escape back to the menu, now in white.
  x.press_key(window, "Return");
  ASSERT_TRUE(e2e::wait_for_picture(x, window, [](const auto& shot) {
    return (shot[100 * 640 + 600] & 0xFFFFFF) == 0x5555FF && (shot[400 * 640 + 600] & 0xFFFFFF) == 0x555555;
  }));
  std::printf("processor use during play: %.1f%%\n", processor_use(game.pid(), 1000));
  x.press_key(window, "Escape");
  ASSERT_TRUE(e2e::wait_for_picture(x, window, [](const auto& shot) {
    return text_pixels(shot, 5, 40, 10, white) > 50 && (shot[70 * 640 + 180] & 0xFFFFFF) == blue;
  }));

  // "quit game", the closing screen in white, which only Escape leaves.
  for (int i = 0; i < 3; ++i) x.press_key(window, "Down");
  ASSERT_TRUE(
      e2e::wait_for_picture(x, window, [](const auto& shot) { return (shot[310 * 640 + 180] & 0xFFFFFF) == blue; }));
  x.press_key(window, "Return");
  ASSERT_TRUE(
      e2e::wait_for_picture(x, window, [](const auto& shot) { return text_pixels(shot, 1, 10, 21, white) > 80; }));
  x.press_key(window, "Return");
  x.press_key(window, "space");
  pause_ms(300);
  EXPECT_FALSE(game.wait_exit(0).has_value());
  x.press_key(window, "Escape");
  ASSERT_TRUE(
      e2e::wait_for_picture(x, window, [](const auto& shot) { return text_pixels(shot, 30, 1, 25, white) > 80; }));
  // The prompt throws away the keys that wait when it is printed, which may be after it shows;
  // once the program sleeps in its wait for a key, a key pressed ends it.
  ASSERT_TRUE(e2e::wait_for_thread_sleep(game, "program", 5000)) << game.output();
  EXPECT_FALSE(game.wait_exit(0).has_value());
  x.press_key(window, "a");
  const std::optional<int> code = game.wait_exit(2000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

// The key-to-screen probe, asked for through the environment: one line per key press at the menu,
// each the time from the key's arrival to the swap of the first picture that can show the answer.
TEST(GameE2e, TheKeyToScreenProbeTimesEachKeyAtTheMenu) {
  e2e::windowed_session session(game_path(), {}, {"SKELL_KEY_LATENCY=1"});
  ASSERT_TRUE(session.opened());
  auto& [x, game, window] = session;
  ASSERT_TRUE(x.wait_for_client_size(window, 640, 480, 2000));
  ASSERT_TRUE(
      e2e::wait_for_picture(x, window, [](const auto& shot) { return text_pixels(shot, 14, 8, 27, red) > 100; }));
  x.press_key(window, "space");
  ASSERT_TRUE(
      e2e::wait_for_picture(x, window, [](const auto& shot) { return (shot[70 * 640 + 180] & 0xFFFFFF) == blue; }));

  const auto probe_lines = [&game] {
    std::vector<double> times;
    std::istringstream lines(game.output());
    for (std::string word; lines >> word;) {
      double ms = 0;
      if (word == "key-to-screen-ms" && lines >> ms) times.push_back(ms);
    }
    return times;
  };
  const std::size_t before = probe_lines().size();  // the space that left the title
  // Down moves the marker to "Veiw high Scores", then "Veiw intro".
  for (const int marker_y : {150, 230}) {
    x.press_key(window, "Down");
    ASSERT_TRUE(e2e::wait_for_picture(
        x, window, [&](const auto& shot) { return (shot[marker_y * 640 + 180] & 0xFFFFFF) == blue; }));
    pause_ms(200);
  }
  const std::vector<double> times = probe_lines();
  ASSERT_EQ(times.size(), before + 2) << game.output();
  for (std::size_t i = before; i < times.size(); ++i) {
    EXPECT_GT(times[i], 0.0);
    EXPECT_LT(times[i], 3000.0);  // a picture came, whatever the machine's load
  }
}

TEST(GameE2e, ClosingTheWindowDuringPlayEndsWithCode0WithinASecond) {
  e2e::windowed_session session(game_path());
  ASSERT_TRUE(session.opened());
  auto& [x, game, window] = session;
  ASSERT_TRUE(x.wait_for_client_size(window, 640, 480, 2000));
  pause_ms(300);
  x.press_key(window, "space");
  pause_ms(300);
  x.press_key(window, "Return");
  ASSERT_TRUE(e2e::wait_for_picture(x, window,
                                    [](const auto& shot) { return (shot[400 * 640 + 600] & 0xFFFFFF) == 0x555555; }));
  ASSERT_NO_FATAL_FAILURE(e2e::closing_ends_with_code(x, window, game, 0, 1000));
}

}  // namespace
