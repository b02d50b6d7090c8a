// Draws the game's icon from the game's own picture: a frame of play of stage 1 (the sky, the
// ground, the wireframe blocks of the track and the player figure) drawn by the game's own
// procedures into the run-time's mode-12 page without a window, cut to a square around the track
// and scaled down keeping the lines (each icon pixel takes the rarest colour of its square, so a
// line crossing it wins over the sky or the ground), then written as a PNG.
//
//   make_icon <output.png> [size in pixels, default 64]   the icon
//   make_icon --whole <output.png>                        the whole 640 by 480 frame, to choose
//                                                          the cut by eye
#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/track.h"
#include "game/view.h"
#include "runtime/core/numeric.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/screen_handover.h"
#include "runtime/host/capture/png_file.h"
#include "runtime/process/procedure.h"
#include "tools/stage_one.h"

namespace {

constexpr int frame_width = 640;
constexpr int frame_height = 480;

// The square cut from the frame: the horizon, the track ahead and the player figure.
constexpr int cut_left = 180;
constexpr int cut_top = 200;
constexpr int cut_size = 280;

// The frame picture at `position` on the track, as 0xFFRRGGBB words through the page's palette.
std::vector<std::uint32_t> frame_at(float position) {
  game::track_pos = position;
  float game_start = rt::timer_seconds();
  rt::procedure_scope p;
  game::draw_frame_picture(p, game_start);
  const rt::image_record* page = rt::display_image.load();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(frame_width) * frame_height);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | page->palette[page->pixels[i]];
  return pixels;
}

// The cut scaled to size by size: each icon pixel is the rarest colour of its square of the cut,
// so the wireframe's lines stay whole instead of fading into the sky and the ground. An icon
// larger than the cut takes at least the one pixel of the cut under it.
std::vector<std::uint32_t> icon_from(const std::vector<std::uint32_t>& frame, int size) {
  std::vector<std::uint32_t> icon(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int x1 = cut_left + x * cut_size / size, y1 = cut_top + y * cut_size / size;
      const int x2 = std::max(cut_left + (x + 1) * cut_size / size, x1 + 1);
      const int y2 = std::max(cut_top + (y + 1) * cut_size / size, y1 + 1);
      std::map<std::uint32_t, int> counts;
      for (int fy = y1; fy < y2; ++fy) {
        for (int fx = x1; fx < x2; ++fx) ++counts[frame[static_cast<std::size_t>(fy) * frame_width + fx]];
      }
      const auto rarest = std::min_element(counts.begin(), counts.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
      icon[static_cast<std::size_t>(y) * size + x] = rarest->first;
    }
  }
  return icon;
}

bool save(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) {
    std::perror(path.c_str());
    return false;
  }
  std::string error;
  if (!rt::write_png(file, pixels.data(), width, height, error)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool whole = argc == 3 && std::string(argv[1]) == "--whole";
  if (argc < 2 || argc > 3 || (argc == 3 && !whole && std::atoi(argv[2]) <= 0)) {
    std::fprintf(stderr, "usage: make_icon <output.png> [size]  |  make_icon --whole <output.png>\n");
    return 2;
  }
  stage_one::set_up();
  const std::vector<std::uint32_t> frame = frame_at(3.5f);
  if (whole) return save(argv[2], frame, frame_width, frame_height) ? 0 : 1;
  const int size = argc == 3 ? std::atoi(argv[2]) : 64;
  return save(argv[1], icon_from(frame, size), size, size) ? 0 : 1;
}
