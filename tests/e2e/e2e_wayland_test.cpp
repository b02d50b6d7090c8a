// The game on Wayland: a nested weston (its X11 back-end, a window on the test's own X display,
// no Xwayland) is the compositor. The game opens its window there, draws the title screen as on
// X11, writes nothing (no alert about the missing GLX) and ends with 0 on SIGTERM; with both
// displays named, X11 comes first unless the player's SDL_VIDEODRIVER asks for Wayland.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"

namespace {

namespace fs = std::filesystem;

constexpr int output_width = 640, output_height = 480;  // the title screen's own size
const char* const output_title = "Weston Compositor - screen0";

using e2e::pause_ms;

using e2e::game_path;

// A weston on DISPLAY with its X11 back-end and the kiosk shell, which gives the one window the
// whole output; its own runtime folder and socket, both gone with it. Without Xwayland.
class nested_weston {
 public:
  nested_weston() {
    const std::string weston = e2e::find_program("weston");
    if (weston.empty()) {
      failure_ = "weston is not installed (tools/deps.sh --test installs it)";
      return;
    }
    std::string pattern = (fs::temp_directory_path() / "e2e_wayland_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      failure_ = "no runtime folder for weston";
      return;
    }
    runtime_folder_ = pattern;  // mkdtemp makes it 0700, as the Wayland libraries want
    socket_ = "skell-e2e-" + std::to_string(getpid());
    compositor_.emplace(
        weston,
        std::vector<std::string>{"--backend=x11-backend.so", "--socket=" + socket_,
                                 "--width=" + std::to_string(output_width), "--height=" + std::to_string(output_height),
                                 "--shell=kiosk-shell.so", "--idle-time=0", "--no-config", "--use-pixman"},
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime_folder_, "WAYLAND_DISPLAY"});
    const long long deadline = e2e::now_ms() + 10000;
    while (!fs::exists(fs::path(runtime_folder_) / socket_)) {
      if (compositor_->wait_exit(0).has_value() || e2e::now_ms() >= deadline) {
        failure_ = "weston could not run here: " + compositor_->output();
        return;
      }
      pause_ms(20);
    }
  }
  ~nested_weston() {
    compositor_.reset();
    if (!runtime_folder_.empty()) {
      std::error_code ignored;
      fs::remove_all(runtime_folder_, ignored);
    }
  }
  // Empty while weston runs; else why it does not.
  const std::string& failure() const { return failure_; }
  // The environment of a Wayland client of this weston, with DISPLAY as `x_display_too` says.
  std::vector<std::string> client_environment(bool x_display_too) const {
    std::vector<std::string> changes{"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + runtime_folder_};
    if (!x_display_too) changes.push_back("DISPLAY");
    return changes;
  }

 private:
  std::string failure_;
  std::string runtime_folder_;
  std::string socket_;
  std::optional<e2e::program> compositor_;
};

// The title screen as the game shows it in an X11 window of its own size.
std::vector<std::uint32_t> title_screen_on_x11(e2e::display& x) {
  e2e::windowed_program game(x, game_path());
  const unsigned long window = game.window();
  if (window == 0 || !x.wait_for_client_size(window, output_width, output_height, 4000)) return {};
  pause_ms(500);  // the title is printed line by line; then it waits for a key
  return x.screenshot(window, output_width, output_height);
}

// The pixels that differ, but for the square at the bottom right corner where weston's cursor is.
std::size_t count_unlike(const std::vector<std::uint32_t>& shown, const std::vector<std::uint32_t>& expected) {
  constexpr int cursor_side = 48;
  if (shown.size() != expected.size()) return expected.size();
  std::size_t differing = 0;
  for (int y = 0; y < output_height; ++y) {
    for (int x = 0; x < output_width; ++x) {
      if (x >= output_width - cursor_side && y >= output_height - cursor_side) continue;
      const std::size_t i = static_cast<std::size_t>(y) * output_width + x;
      differing += (shown[i] & 0xFFFFFF) != (expected[i] & 0xFFFFFF);
    }
  }
  return differing;
}

// Polls weston's output window until it shows `expected`; the number of pixels that differed in
// the last look (0: shown).
std::size_t pixels_unlike(e2e::display& x, unsigned long output, const std::vector<std::uint32_t>& expected) {
  const long long deadline = e2e::now_ms() + 8000;
  std::size_t differing = expected.size();
  while (e2e::now_ms() < deadline) {
    differing = count_unlike(x.screenshot(output, output_width, output_height), expected);
    if (differing == 0) return 0;
    pause_ms(50);
  }
  return differing;
}

class E2eWayland : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.ok()) << "no X display";
    if (!weston_.failure().empty()) GTEST_SKIP() << weston_.failure();
    expected_ = title_screen_on_x11(x_);
    ASSERT_FALSE(expected_.empty()) << "the title screen did not show on X11";
    output_ = x_.wait_for_window(output_title, 0, 4000);
    ASSERT_NE(output_, 0u) << "weston's output window did not appear";
    // Weston draws its cursor over the picture where the pointer last was in its output (a place
    // of its own at first): the pointer goes to the output's bottom right corner, which the
    // comparison leaves out.
    [[maybe_unused]] const int moved = std::system("xdotool mousemove 639 479 >/dev/null 2>&1");
  }

  e2e::display x_;
  std::vector<std::uint32_t> expected_;
  nested_weston weston_;
  unsigned long output_ = 0;
};

TEST_F(E2eWayland, WithoutX11TheGameDrawsItsTitleOnWaylandQuietlyAndEndsWith0OnSigterm) {
  e2e::program game(game_path(), {}, weston_.client_environment(false));
  EXPECT_EQ(pixels_unlike(x_, output_, expected_), 0u)
      << "the title screen is not on weston's output; output: " << game.output();
  EXPECT_EQ(x_.windows_of(game.pid()), 0) << "a window on the X display";
  ASSERT_FALSE(game.wait_exit(0).has_value()) << game.output();
  kill(game.pid(), SIGTERM);
  const std::optional<int> code = game.wait_exit(5000);
  ASSERT_TRUE(code.has_value()) << "the game did not end on SIGTERM";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(game.output(), "") << "the game wrote to standard output or error";
}

TEST_F(E2eWayland, WithBothDisplaysX11ComesFirstUnlessSdlVideodriverAsksForWayland) {
  {
    e2e::windowed_program game(x_, game_path(), {}, weston_.client_environment(true));
    EXPECT_NE(game.window(), 0u) << "no window on X11; output: " << game.output();
  }
  std::vector<std::string> environment = weston_.client_environment(true);
  environment.push_back("SDL_VIDEODRIVER=wayland");
  e2e::program game(game_path(), {}, environment);
  EXPECT_EQ(pixels_unlike(x_, output_, expected_), 0u)
      << "the title screen is not on weston's output; output: " << game.output();
  EXPECT_EQ(x_.windows_of(game.pid()), 0) << "a window on the X display";
  EXPECT_EQ(game.output(), "");
}

}  // namespace
