// Recording a session in the real window and playing it again: the replay reaches the recorded
// picture with every checkpoint matching, keys pressed meanwhile do not reach the program, the
// close button ends it with 0; a timedemo of the same file needs no display; files that are not
// whole recordings, or that would be written over, are refused before anything runs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"
#include "support/temporary_files.h"

namespace {

using test_support::file_bytes;
using test_support::temporary_path;

constexpr std::uint32_t red = 0xAA0000;
constexpr std::uint32_t blue = 0x0000AA;

using e2e::game_path;

using e2e::pause_ms;

// Writes `bytes` as the whole file at `path`.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool exists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

int red_text_pixels(const std::vector<std::uint32_t>& shot, int row, int column, int length) {
  int count = 0;
  for (int y = (row - 1) * 16; y < row * 16; ++y) {
    for (int x = (column - 1) * 8; x < (column - 1 + length) * 8; ++x) count += (shot[y * 640 + x] & 0xFFFFFF) == red;
  }
  return count;
}

// Records a short session in the window: the title, the menu, a game with a few keys, Escape
// back to the menu and the marker moved down. Returns the last picture, or nothing on failure.
std::vector<std::uint32_t> record_a_session(e2e::display& x, const std::string& path) {
  e2e::windowed_program game(x, game_path(), {"--record", path});
  const unsigned long window = game.window();
  if (window == 0 || !x.wait_for_client_size(window, 640, 480, 2000)) return {};
  if (!e2e::wait_for_picture(
          x, window, [](const auto& shot) { return red_text_pixels(shot, 14, 8, 27) > 100; }, 3000))
    return {};
  x.press_key(window, "space");
  if (!e2e::wait_for_picture(
          x, window, [](const auto& shot) { return (shot[70 * 640 + 180] & 0xFFFFFF) == blue; }, 3000))
    return {};
  x.press_key(window, "Return");
  pause_ms(400);
  for (const char* key : {"Left", "Up", "space", "Right"}) {
    x.press_key(window, key);
    pause_ms(250);
  }
  x.press_key(window, "Escape");
  if (!e2e::wait_for_picture(
          x, window, [](const auto& shot) { return (shot[70 * 640 + 180] & 0xFFFFFF) == blue; }, 5000))
    return {};
  x.press_key(window, "Down");
  if (!e2e::wait_for_picture(
          x, window, [](const auto& shot) { return (shot[150 * 640 + 180] & 0xFFFFFF) == blue; }, 3000))
    return {};
  pause_ms(300);
  std::vector<std::uint32_t> last = x.screenshot(window, 640, 480);
  x.close_window(window);
  const std::optional<int> code = game.wait_exit(3000);
  if (!code || *code != 0) return {};
  return last;
}

TEST(E2eReplay, ASessionRecordedInTheWindowReplaysToTheSamePictureAndKeysDoNotReachIt) {
  e2e::display x;
  ASSERT_TRUE(x.ok()) << "no X display";
  const std::string path = temporary_path("session.rec");
  const std::vector<std::uint32_t> recorded = record_a_session(x, path);
  ASSERT_FALSE(recorded.empty()) << "the recording did not go through";

  e2e::windowed_program replay(x, game_path(), {"--replay", path});
  const unsigned long window = replay.window();
  ASSERT_NE(window, 0u) << replay.output();
  ASSERT_TRUE(x.wait_for_client_size(window, 640, 480, 2000));
  // Keys pressed into the replay: Return at the title would leave it early, and the menu keys
  // would move the marker; neither may happen.
  ASSERT_TRUE(e2e::wait_for_picture(
      x, window, [](const auto& shot) { return red_text_pixels(shot, 14, 8, 27) > 100; }, 3000));
  for (const char* key : {"Return", "Down", "Down", "Escape"}) {
    x.press_key(window, key);
    pause_ms(100);
  }
  ASSERT_TRUE(e2e::wait_for_picture(
      x, window, [&](const auto& shot) { return shot == recorded; }, 20000))
      << "the replay never showed the recorded picture; " << replay.output();
  pause_ms(500);
  EXPECT_EQ(x.screenshot(window, 640, 480), recorded) << "the last picture stays";
  EXPECT_FALSE(replay.wait_exit(0).has_value()) << "the replay waits for the window to be closed";
  x.close_window(window);
  const std::optional<int> code = replay.wait_exit(3000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << replay.output();
  EXPECT_EQ(replay.output(), "");

  // The same file as a timedemo: no display needed, one line, the same line twice.
  std::string lines[2];
  for (std::string& line : lines) {
    e2e::program timedemo(game_path(), {"--timedemo", path}, false);
    const std::optional<int> timedemo_code = timedemo.wait_exit(20000);
    ASSERT_TRUE(timedemo_code.has_value());
    EXPECT_EQ(*timedemo_code, 0) << timedemo.output();
    line = timedemo.output();
    ASSERT_EQ(line.rfind("timedemo: ", 0), 0u) << line;
    line = line.substr(line.find(" frames"));  // the frames and the hash; the time taken varies
  }
  EXPECT_EQ(lines[0], lines[1]);
  std::remove(path.c_str());
}

TEST(E2eReplay, TheCloseButtonEndsAReplayWithCode0) {
  e2e::display x;
  ASSERT_TRUE(x.ok()) << "no X display";
  const std::string path = temporary_path("close.rec");
  ASSERT_FALSE(record_a_session(x, path).empty());
  e2e::windowed_program replay(x, game_path(), {"--replay", path});
  const unsigned long window = replay.window();
  ASSERT_NE(window, 0u) << replay.output();
  pause_ms(500);
  x.close_window(window);
  const std::optional<int> code = replay.wait_exit(3000);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << replay.output();
  std::remove(path.c_str());
}

// Every fault of a recording file, and every file that would be written over, is one line naming
// the file and exit code 2 before the program starts; a clip asked for is not left behind.
TEST(E2eReplay, BadRecordingsAndFilesInTheWayAreRefusedWithOneLine) {
  const std::string good = temporary_path("good.rec");
  {
    e2e::display x;
    ASSERT_TRUE(x.ok()) << "no X display";
    ASSERT_FALSE(record_a_session(x, good).empty());
  }
  const std::string bytes = file_bytes(good);
  ASSERT_GT(bytes.size(), 40u);
  std::string flipped = bytes;
  flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x10);
  std::string other_version = bytes;
  other_version[8] = 9;
  struct bad_case {
    const char* what;
    std::string contents;
    const char* message_part;
  };
  const bad_case cases[] = {
      {"not a recording", "just some text\n", "not a recording"},
      {"another format version", other_version, "format version 9"},
      {"truncated", bytes.substr(0, bytes.size() - 3), "truncated"},
      {"a flipped byte", flipped, "damaged"},
  };
  for (const bad_case& c : cases) {
    for (const char* option : {"--timedemo", "--replay"}) {
      const std::string path = temporary_path("bad.rec");
      const std::string clip = temporary_path("bad.gif");
      write_file(path, c.contents);
      e2e::program game(game_path(), {option, path, "--clip", clip});
      const std::optional<int> code = game.wait_exit(5000);
      ASSERT_TRUE(code.has_value()) << c.what;
      EXPECT_EQ(*code, 2) << c.what << " " << option;
      const std::string output = game.output();
      EXPECT_NE(output.find(path), std::string::npos) << c.what << ": " << output;
      EXPECT_NE(output.find(c.message_part), std::string::npos) << c.what << ": " << output;
      EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
      EXPECT_FALSE(exists(clip)) << c.what;
      std::remove(path.c_str());
    }
  }

  // --record never writes over a file or through a link in its place; --clip neither.
  const std::string link = temporary_path("link.rec");
  ASSERT_EQ(symlink(temporary_path("nowhere").c_str(), link.c_str()), 0);
  const std::string gif = temporary_path("taken.gif");
  write_file(gif, "mine");
  const std::vector<std::vector<std::string>> refused = {{"--record", good},
                                                         {"--record", link},
                                                         {"--timedemo", good, "--clip", gif},
                                                         {"--timedemo", good, "--clip", link}};
  for (const std::vector<std::string>& args : refused) {
    e2e::program game(game_path(), args);
    const std::optional<int> code = game.wait_exit(5000);
    ASSERT_TRUE(code.has_value()) << args[1];
    EXPECT_EQ(*code, 2) << args.back();
    EXPECT_NE(game.output().find("exists already"), std::string::npos) << game.output();
  }
  EXPECT_EQ(file_bytes(good), bytes);
  EXPECT_EQ(file_bytes(gif), "mine");
  char target[256] = {};
  EXPECT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_FALSE(exists(temporary_path("nowhere")));
  for (const std::string& path : {good, link, gif}) std::remove(path.c_str());
}

}  // namespace
