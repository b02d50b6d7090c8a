// A large screen: an X server of its own at 3840 by 2160 whose desktop asks for scale 2 through
// the X resource Xft.dpi (192, loaded by xrdb). The game opens at that scale without an option,
// --scale and GDK_SCALE still have their say, and the window can be resized and maximised: the
// picture then fills it at whole multiples, in its middle, until the next screen-mode change
// sizes the window to the scale again.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"
#include "support/keys_session.h"
#include "support/screenshot_pattern.h"

namespace {

constexpr int screen_width = 3840, screen_height = 2160;
constexpr const char* screen_geometry = "3840x2160x24";

using e2e::pause_ms;

using e2e::game_path;

// Whether an X server holds display `number`: its lock file or socket is there. (The names are
// built by appending, which GCC 12's overlap warning does not misread.)
bool display_taken(int number) {
  const std::string digits = std::to_string(number);
  std::string lock = "/tmp/.X";
  lock += digits;
  lock += "-lock";
  std::string socket = "/tmp/.X11-unix/X";
  socket += digits;
  return access(lock.c_str(), F_OK) == 0 || access(socket.c_str(), F_OK) == 0;
}

// An Xvfb of screen_width by screen_height on the first free display number, with
// "Xft.dpi: 192" in its resources, named by DISPLAY while it runs (the test's own display
// before and after). It never resets, which would take the resources away with the last client.
class large_x_server {
 public:
  large_x_server() {
    const std::string xvfb = e2e::find_program("Xvfb");
    int number = 200;
    while (number < 300 && display_taken(number)) ++number;
    if (xvfb.empty() || number == 300) return;
    name_ = std::string(":").append(std::to_string(number));
    server_.emplace(xvfb,
                    std::vector<std::string>{name_, "-screen", "0", screen_geometry, "-nolisten", "tcp", "-noreset"});
    const char* previous = std::getenv("DISPLAY");
    if (previous != nullptr) previous_display_ = previous;
    setenv("DISPLAY", name_.c_str(), 1);
    const long long deadline = e2e::now_ms() + 10000;
    while (std::system("xdpyinfo >/dev/null 2>&1") != 0) {
      if (server_->wait_exit(0).has_value() || e2e::now_ms() >= deadline) return;
      pause_ms(50);
    }
    ready_ = std::system("echo 'Xft.dpi: 192' | xrdb -merge") == 0;
  }
  ~large_x_server() {
    if (server_.has_value() && server_->pid() > 0) {
      kill(server_->pid(), SIGTERM);  // so that it takes its lock file and socket away
      server_->wait_exit(5000);
    }
    if (previous_display_.has_value()) {
      setenv("DISPLAY", previous_display_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }
  bool ready() const { return ready_; }
  std::string log() const { return server_.has_value() ? server_->output() : "Xvfb is not installed"; }

 private:
  std::string name_;
  std::optional<std::string> previous_display_;
  std::optional<e2e::program> server_;
  bool ready_ = false;
};

// The first pixel of `window` (client_width wide) that does not show `picture` (width by height)
// at `multiple` times its size with its top left at (left, top), or that is not black around it;
// empty when every pixel is right.
std::string first_wrong_pixel(e2e::display& x, unsigned long window, int client_width, int client_height,
                              const std::vector<std::uint32_t>& picture, int width, int height, int multiple, int left,
                              int top) {
  const std::vector<std::uint32_t> shot = x.screenshot(window, client_width, client_height);
  if (shot.size() != static_cast<std::size_t>(client_width) * client_height) return "no picture of the window";
  for (int y = 0; y < client_height; ++y) {
    for (int x_pos = 0; x_pos < client_width; ++x_pos) {
      const int px = x_pos - left, py = y - top;
      const bool inside = px >= 0 && py >= 0 && px < width * multiple && py < height * multiple;
      const std::uint32_t wanted =
          inside ? picture[static_cast<std::size_t>(py / multiple) * width + px / multiple] & 0xFFFFFF : 0;
      const std::uint32_t seen = shot[static_cast<std::size_t>(y) * client_width + x_pos] & 0xFFFFFF;
      if (seen == wanted) continue;
      char text[128];
      std::snprintf(text, sizeof text, "pixel (%d, %d) of the %d by %d window is %06X, not %06X", x_pos, y,
                    client_width, client_height, seen, wanted);
      return text;
    }
  }
  return "";
}

// Polls until first_wrong_pixel finds none; the last difference otherwise.
std::string wait_until_shown(e2e::display& x, unsigned long window, int client_width, int client_height,
                             const std::vector<std::uint32_t>& picture, int width, int height, int multiple, int left,
                             int top) {
  const long long deadline = e2e::now_ms() + 8000;
  std::string wrong;
  while (e2e::now_ms() < deadline) {
    wrong = first_wrong_pixel(x, window, client_width, client_height, picture, width, height, multiple, left, top);
    if (wrong.empty()) return wrong;
    pause_ms(50);
  }
  return wrong;
}

class E2eLargeScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ready()) << "the 3840 by 2160 Xvfb did not start: " << server_.log();
    x_.emplace();
    ASSERT_TRUE(x_->ok()) << "no connection to the 3840 by 2160 Xvfb";
  }
  void TearDown() override { x_.reset(); }

  large_x_server server_;
  std::optional<e2e::display> x_;
};

TEST_F(E2eLargeScreen, TheGameOpensAtTheScaleTheDesktopAsksForAndAnOptionStillWins) {
  // The title screen at the screen's own size, for comparing.
  std::vector<std::uint32_t> title;
  {
    e2e::windowed_program game(*x_, game_path(), {"--scale", "1"});
    const unsigned long window = game.window();
    ASSERT_NE(window, 0u) << game.output();
    ASSERT_TRUE(x_->wait_for_client_size(window, 640, 480, 4000)) << "--scale 1 is not 640 by 480";
    pause_ms(500);  // the title is printed line by line; then it waits for a key
    title = x_->screenshot(window, 640, 480);
  }
  struct scale_case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> environment;
    int scale;
  } cases[] = {
      {"Xft.dpi 192: twice the screen, sharp", {}, {}, 2},
      {"GDK_SCALE 3 above Xft.dpi", {}, {"GDK_SCALE=3"}, 3},
      {"--scale wins over the desktop", {"--scale", "4"}, {"GDK_SCALE=3"}, 4},
  };
  for (const scale_case& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::windowed_program game(*x_, game_path(), c.args, c.environment);
    const unsigned long window = game.window();
    ASSERT_NE(window, 0u) << game.output();
    const int width = 640 * c.scale, height = 480 * c.scale;
    EXPECT_TRUE(x_->wait_for_client_size(window, width, height, 4000))
        << "client area " << x_->client_geometry(window).width << " by " << x_->client_geometry(window).height;
    EXPECT_EQ(wait_until_shown(*x_, window, width, height, title, 640, 480, c.scale, 0, 0), "");
    EXPECT_EQ(game.output(), "");
  }
}

TEST_F(E2eLargeScreen, AResizedOrMaximisedWindowIsFilledAtWholeMultiplesUntilTheNextScreenMode) {
  e2e::window_manager manager;
  ASSERT_TRUE(manager.started()) << "openbox could not be started";
  const std::vector<std::uint32_t> pattern = e2e::screenshot_picture();
  const int w = e2e::screenshot_width, h = e2e::screenshot_height;
  e2e::windowed_program program(*x_, e2e::program_path("e2e_screenshot"), {"text-on-key"});
  const unsigned long window = program.window();
  ASSERT_NE(window, 0u) << program.output();
  ASSERT_TRUE(manager.wait_until_managed(window, 4000));
  ASSERT_TRUE(x_->wait_for_client_size(window, 2 * w, 2 * h, 4000));
  ASSERT_EQ(wait_until_shown(*x_, window, 2 * w, 2 * h, pattern, w, h, 2, 0, 0), "");

  // Resized by the player to 3000 by 2000: four times the picture (2560 by 1920), in the middle.
  const std::string resize = "xdotool windowsize " + std::to_string(window) + " 3000 2000 >/dev/null 2>&1";
  ASSERT_EQ(std::system(resize.c_str()), 0);
  ASSERT_TRUE(x_->wait_for_client_size(window, 3000, 2000, 4000))
      << "client area " << x_->client_geometry(window).width << " by " << x_->client_geometry(window).height;
  EXPECT_EQ(wait_until_shown(*x_, window, 3000, 2000, pattern, w, h, 4, (3000 - 4 * w) / 2, (2000 - 4 * h) / 2), "");
  pause_ms(300);  // the size stays: the game does not take it back
  EXPECT_EQ(x_->client_geometry(window).width, 3000);

  // Maximised: as wide as the screen, as high as it less the frame's title bar.
  x_->maximise(window);
  const long long deadline = e2e::now_ms() + 4000;
  while (x_->client_geometry(window).width != screen_width && e2e::now_ms() < deadline) pause_ms(20);
  const e2e::display::geometry maximised = x_->client_geometry(window);
  ASSERT_EQ(maximised.width, screen_width) << "not maximised";
  const int multiple = std::min(maximised.width / w, maximised.height / h);
  EXPECT_EQ(wait_until_shown(*x_, window, maximised.width, maximised.height, pattern, w, h, multiple,
                             (maximised.width - multiple * w) / 2, (maximised.height - multiple * h) / 2),
            "");

  // The next screen-mode change (to the 640 by 400 text screen) sizes the window to twice it.
  x_->press_key(window, "space");
  ASSERT_TRUE(e2e::wait_for_output(program, "text screen\n", 4000)) << program.output();
  EXPECT_TRUE(x_->wait_for_client_size(window, 2 * 640, 2 * 400, 4000))
      << "client area " << x_->client_geometry(window).width << " by " << x_->client_geometry(window).height;
  EXPECT_FALSE(program.wait_exit(0).has_value());
}

}  // namespace
