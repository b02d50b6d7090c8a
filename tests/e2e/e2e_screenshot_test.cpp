// Print Screen in a real window: the saved PNG holds the screen's page through its palette pixel
// for pixel, at the screen's own size whatever the window's; names do not clash; the key does not
// reach the program; the default folder is the current directory the game was started in. Under
// openbox with its stock configuration, which takes Print Screen, Shift+F12 still saves; a save
// says where it went, a failure why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"
#include "support/keys_session.h"
#include "support/png_read.h"
#include "support/screenshot_pattern.h"
#include "support/temporary_files.h"
#include "support/test_steps.h"

namespace {

namespace fs = std::filesystem;

using e2e::pause_ms;

using test_support::scratch_folder;

// The names of the files in `folder`, sorted.
std::vector<std::string> file_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Polls until `count` PNG files in `folder` read back whole; their pictures in name order. The
// deadline is generous: on a loaded machine key presses and saves can take seconds to arrive.
std::vector<test_support::png_picture> wait_for_pictures(const fs::path& folder, std::size_t count,
                                                         int timeout_ms = 10000) {
  const long long deadline = e2e::now_ms() + timeout_ms;
  for (;;) {
    std::vector<test_support::png_picture> pictures;
    for (const std::string& name : file_names(folder)) {
      test_support::png_picture picture = test_support::read_png((folder / name).string());
      if (picture.error.empty()) pictures.push_back(std::move(picture));
    }
    if (pictures.size() >= count || e2e::now_ms() >= deadline) return pictures;
    pause_ms(20);
  }
}

// Waits until the window shows the keys program's blue screen: the program says "ready" before the
// window shows its first frame, and a screenshot key pressed before that saves nothing ("no frame
// is shown yet").
bool wait_until_blue(e2e::display& x, unsigned long window) {
  const long long deadline = e2e::now_ms() + 5000;
  while (e2e::now_ms() < deadline) {
    const e2e::display::geometry g = x.client_geometry(window);
    const std::vector<std::uint32_t> shot = x.screenshot(window, g.width, g.height);
    if (!shot.empty() && shot[shot.size() / 2 + static_cast<std::size_t>(g.width) / 2] == 0x0000AA) return true;
    pause_ms(20);
  }
  return false;
}

// The first pixel where `picture` differs from `expected`, as text; empty when none does.
std::string first_difference(const test_support::png_picture& picture, const std::vector<std::uint32_t>& expected) {
  if (picture.width != e2e::screenshot_width || picture.height != e2e::screenshot_height) {
    return "size " + std::to_string(picture.width) + " by " + std::to_string(picture.height);
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (picture.pixels[i] != expected[i]) {
      char text[96];
      std::snprintf(text, sizeof text, "pixel (%zu, %zu) is %06X, not %06X", i % picture.width, i / picture.width,
                    picture.pixels[i], expected[i]);
      return text;
    }
  }
  return "";
}

// Polls until the window shows the screenshot picture scaled by `scale`; empty then, else the
// first pixel that differed in the last look.
std::string wait_until_shown(e2e::display& x, unsigned long window, int scale,
                             const std::vector<std::uint32_t>& expected) {
  const int width = e2e::screenshot_width * scale, height = e2e::screenshot_height * scale;
  const long long deadline = e2e::now_ms() + 4000;
  std::string difference;
  while (e2e::now_ms() < deadline) {
    const std::vector<std::uint32_t> shot = x.screenshot(window, width, height);
    difference = shot.size() == static_cast<std::size_t>(width) * height ? "" : "no picture";
    for (int y = 0; difference.empty() && y < height; ++y) {
      for (int x_pos = 0; difference.empty() && x_pos < width; ++x_pos) {
        const std::uint32_t seen = shot[static_cast<std::size_t>(y) * width + x_pos] & 0xFFFFFF;
        const std::uint32_t wanted =
            expected[static_cast<std::size_t>(y / scale) * e2e::screenshot_width + x_pos / scale];
        if (seen == wanted) continue;
        char text[96];
        std::snprintf(text, sizeof text, "window pixel (%d, %d) is %06X, not %06X", x_pos, y, seen, wanted);
        difference = text;
      }
    }
    if (difference.empty()) return difference;
    pause_ms(30);
  }
  return difference;
}

TEST(E2eScreenshot, PrintScreenSavesThePageThroughItsPaletteAtTheScreensSizeInADoubledWindow) {
  scratch_folder folder;
  e2e::windowed_session session(e2e::program_path("e2e_screenshot"),
                                {"--scale", "2", "--screenshot-dir", folder.path().string(), "--", "-x", "level 3"});
  ASSERT_TRUE(session.opened());
  auto& [x, program, window] = session;
  ASSERT_TRUE(e2e::wait_for_output(program, "drawn\n", 4000)) << program.output();
  // The program's own arguments reached it, the host options and "--" taken out.
  EXPECT_EQ(program.output().rfind("command line: -x level 3\n", 0), 0u) << program.output();
  const std::vector<std::uint32_t> expected = e2e::screenshot_picture();
  ASSERT_TRUE(x.wait_for_client_size(window, 1280, 960, 3000));
  ASSERT_EQ(wait_until_shown(x, window, 2, expected), "") << "the window does not show the picture doubled";

  x.press_key(window, "Print");
  const std::vector<test_support::png_picture> pictures = wait_for_pictures(folder.path(), 1);
  ASSERT_EQ(pictures.size(), 1u) << "no screenshot saved; output: " << program.output();
  EXPECT_EQ(first_difference(pictures[0], expected), "");
  const std::string name = file_names(folder.path())[0];
  EXPECT_TRUE(name.size() == std::string("skellwarden-YYYYMMDD-HHMMSS.png").size() &&
              name.rfind("skellwarden-", 0) == 0 && name.substr(name.size() - 4) == ".png")
      << name;
  EXPECT_FALSE(program.wait_exit(0).has_value());
}

TEST(E2eScreenshot, ASecondPictureNeverOverwritesTheFirstAndTheKeyNeverReachesTheProgram) {
  scratch_folder folder;
  e2e::windowed_session session(e2e::program_path("e2e_keys"), {"--screenshot-dir", folder.path().string()});
  ASSERT_TRUE(session.opened());
  auto& [x, program, window] = session;
  ASSERT_TRUE(e2e::wait_for_output(program, "ready\n", 2000));
  ASSERT_TRUE(wait_until_blue(x, window)) << program.output();
  x.press_key(window, "Print");
  // A release and a press of the same key within a few milliseconds count as the key held down
  // (auto-repeat), which takes no second picture: the second press comes later.
  pause_ms(100);
  x.press_key(window, "Print");
  x.press_key(window, "b");
  const std::vector<test_support::png_picture> pictures = wait_for_pictures(folder.path(), 2);
  ASSERT_EQ(pictures.size(), 2u) << "output: " << program.output();
  EXPECT_EQ(pictures[0].width, 640);
  EXPECT_EQ(pictures[0].height, 400);
  // Both are the same screen; within one second the second name gets "-1".
  EXPECT_EQ(pictures[0].pixels, pictures[1].pixels);
  // Print Screen gave the program nothing: its first key is the "b".
  const long long deadline = e2e::now_ms() + 2000;
  while (e2e::key_lines(program.output()).empty() && e2e::now_ms() < deadline) pause_ms(10);
  const std::vector<std::string> keys = e2e::key_lines(program.output());
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys[0], "key 98");
}

TEST(E2eScreenshot, WithoutAFolderPicturesGoToTheDirectoryTheProgramWasStartedIn) {
  scratch_folder folder;
  const fs::path before = fs::current_path();
  fs::current_path(folder.path());  // the program inherits it, and later changes to its own directory
  e2e::display x;
  ASSERT_TRUE(x.ok()) << "no X display";
  e2e::windowed_program program(x, e2e::program_path("e2e_screenshot"));
  fs::current_path(before);
  const unsigned long window = program.window();
  ASSERT_NE(window, 0u) << program.output();
  ASSERT_TRUE(e2e::wait_for_output(program, "drawn\n", 4000));
  const std::vector<std::uint32_t> expected = e2e::screenshot_picture();
  ASSERT_EQ(wait_until_shown(x, window, 1, expected), "");
  x.press_key(window, "Print");
  const std::vector<test_support::png_picture> pictures = wait_for_pictures(folder.path(), 1);
  ASSERT_EQ(pictures.size(), 1u) << "output: " << program.output();
  EXPECT_EQ(first_difference(pictures[0], expected), "");
}

// The lines of `output` that begin with `start`.
std::vector<std::string> lines_starting(const std::string& output, const std::string& start) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(start, 0) == 0) lines.push_back(line);
  }
  return lines;
}

TEST(E2eScreenshot, UnderOpenboxWithItsStockKeysShiftF12SavesWherePrintScreenIsTaken) {
  scratch_folder folder;
  e2e::display x;
  ASSERT_TRUE(x.ok()) << "no X display";
  e2e::window_manager manager(true);
  ASSERT_TRUE(manager.started()) << "openbox could not be started with /etc/xdg/openbox/rc.xml";
  e2e::windowed_program program(x, e2e::program_path("e2e_keys"), {"--screenshot-dir", folder.path().string()});
  const unsigned long window = program.window();
  ASSERT_NE(window, 0u) << program.output();
  ASSERT_TRUE(manager.wait_until_managed(window, 3000));
  ASSERT_TRUE(e2e::wait_for_output(program, "ready\n", 2000));
  ASSERT_TRUE(wait_until_blue(x, window)) << program.output();

  // Openbox binds Print Screen: the key goes to the window manager, the game never sees it.
  x.press_key(window, "Print");
  x.press_key(window, "shift+F12");
  x.press_key(window, "b");
  const std::vector<test_support::png_picture> pictures = wait_for_pictures(folder.path(), 1);
  ASSERT_EQ(pictures.size(), 1u) << "output: " << program.output();
  EXPECT_EQ(pictures[0].width, 640);
  ASSERT_TRUE(e2e::wait_for_output(program, "Screenshot saved: ", 4000)) << program.output();
  ASSERT_TRUE(e2e::wait_for_output(program, "key 98\n", 4000)) << program.output();
  // Neither screenshot key reached the program: its first key is the "b".
  EXPECT_EQ(e2e::key_lines(program.output()).at(0), "key 98");
  // One line names the picture's whole path.
  const std::string path = (fs::canonical(folder.path()) / file_names(folder.path()).at(0)).string();
  EXPECT_EQ(lines_starting(program.output(), "Screenshot"), std::vector<std::string>{"Screenshot saved: " + path});
  pause_ms(300);  // a save of the Print Screen press, had there been one, has long come by now
  EXPECT_EQ(file_names(folder.path()).size(), 1u);
}

TEST(E2eScreenshot, APictureThatCannotBeSavedNamesTheFolderAndTheReason) {
  scratch_folder folder;
  const std::string folder_path = fs::canonical(folder.path()).string();
  e2e::windowed_session session(e2e::program_path("e2e_keys"), {"--screenshot-dir", folder.path().string()});
  ASSERT_TRUE(session.opened());
  auto& [x, program, window] = session;
  ASSERT_TRUE(e2e::wait_for_output(program, "ready\n", 2000));
  ASSERT_TRUE(wait_until_blue(x, window)) << program.output();
  fs::remove(folder.path());  // the game holds the folder open; nothing can be made in it now
  x.press_key(window, "shift+F12");
  ASSERT_TRUE(e2e::wait_for_output(program, "Screenshot not saved", 4000)) << program.output();
  EXPECT_EQ(lines_starting(program.output(), "Screenshot"),
            std::vector<std::string>{"Screenshot not saved in " + folder_path + ": No such file or directory"});
  EXPECT_FALSE(program.wait_exit(0).has_value()) << "the program goes on";
}

}  // namespace
