// The game's window seen from a script (tools/soak.sh): tell which of the screens that lead to
// the game's end it shows, its size, and close it as its close button does.
//
//   e2e_window_tool state WINDOW          prints "quit-selected" (the menu's marker on "quit game"),
//                                         "menu" (the marker on another item), "closing" (the
//                                         closing screen), or "other"
//   e2e_window_tool size WINDOW           prints the client area's width and height
//   e2e_window_tool close WINDOW          sends WM_DELETE_WINDOW
//
// The state is read from the picture in the window's client area, which is the 640 x 480 screen
// of the menu and the closing screen, stretched with its aspect kept in full screen.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

constexpr int screen_width = 640;
constexpr int screen_height = 480;
constexpr std::uint32_t marker_blue = 0x0000AA;
constexpr std::uint32_t white = 0xFFFFFF;
// Screen rows of the centres of the menu's markers, first item to last.
constexpr int menu_marker_y[] = {70, 150, 230, 310};

// The client area's picture, read at positions of the 640 x 480 screen.
class screen_picture {
 public:
  screen_picture(e2e::display& x, unsigned long window) {
    const e2e::display::geometry g = x.client_geometry(window);
    width_ = g.width;
    height_ = g.height;
    if (width_ <= 0 || height_ <= 0) return;
    pixels_ = x.screenshot(window, width_, height_);
    scale_ = std::min(static_cast<double>(width_) / screen_width, static_cast<double>(height_) / screen_height);
    left_ = (width_ - scale_ * screen_width) / 2;
    top_ = (height_ - scale_ * screen_height) / 2;
  }

  // The colour shown at screen pixel (x, y), or 0 outside the picture.
  std::uint32_t at(int x, int y) const {
    const int wx = static_cast<int>(left_ + (x + 0.5) * scale_);
    const int wy = static_cast<int>(top_ + (y + 0.5) * scale_);
    if (pixels_.empty() || wx < 0 || wy < 0 || wx >= width_ || wy >= height_) return 0;
    return pixels_[static_cast<std::size_t>(wy) * width_ + wx] & 0xFFFFFF;
  }

  // Screen pixels of `color` in the 8 x 16 text cells from `column` (1-based) of `row`.
  int text_pixels(int row, int column, int length, std::uint32_t color) const {
    int count = 0;
    for (int y = (row - 1) * 16; y < row * 16; ++y) {
      for (int x = (column - 1) * 8; x < (column - 1 + length) * 8; ++x) count += at(x, y) == color;
    }
    return count;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  double scale_ = 1;
  double left_ = 0;
  double top_ = 0;
  std::vector<std::uint32_t> pixels_;
};

int usage() {
  std::fprintf(stderr, "usage: e2e_window_tool state WINDOW | size WINDOW | close WINDOW\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return usage();
  const std::string command = argv[1];
  e2e::display x;
  if (!x.ok()) {
    std::fprintf(stderr, "e2e_window_tool: no X display\n");
    return 1;
  }
  const unsigned long window = std::strtoul(argv[2], nullptr, 10);
  if (command == "state") {
    const screen_picture picture(x, window);
    // The menu's markers beside its four items (rows 5, 10, 15 and 20; the last is "quit game"),
    // and the closing screen's first line.
    if (picture.at(180, menu_marker_y[3]) == marker_blue) {
      std::printf("quit-selected\n");
    } else if (std::any_of(std::begin(menu_marker_y), std::end(menu_marker_y) - 1,
                           [&](int y) { return picture.at(180, y) == marker_blue; })) {
      std::printf("menu\n");
    } else if (picture.text_pixels(1, 10, 21, white) > 80) {
      std::printf("closing\n");
    } else {
      std::printf("other\n");
    }
    return 0;
  }
  if (command == "size") {
    const e2e::display::geometry g = x.client_geometry(window);
    std::printf("%d %d\n", g.width, g.height);
    return 0;
  }
  if (command == "close") {
    x.close_window(window);
    return 0;
  }
  return usage();
}
