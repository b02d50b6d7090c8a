// The ways a frame reaches the window: with one texture kept and only the changed rows sent to it,
// drawn as a quad or copied one to one, the window's pixels after every drawing are the pixels a
// texture made afresh from the whole frame gives. Needs an X display (skipped without DISPLAY).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "runtime/host/platform/sdl/private/gl_frame.h"
#include "runtime/host/platform/sdl/private/sdl_window.h"

namespace {

constexpr int window_width = 200;
constexpr int window_height = 150;

// One drawing of a sequence: the frame's pixels as they now are, and what the drawing says of them.
struct step {
  std::vector<std::uint32_t> pixels;
  bool newer;
  std::uint64_t frame_number;
  std::uint64_t changes_since;
  int changed_top;
  int changed_bottom;
  bool drawn;  // false: a frame built and never drawn (the window was busy)
  bool layer_shown;
};

// Where the frame goes in the window.
struct layout {
  const char* what;
  int frame_width, frame_height;
  rt::client_rect picture;
  bool smoothing;
  bool blend_over_below;
};

// A sequence of frames as the composer makes them: a first frame, bands of rows changed, a frame
// with no row changed, a frame built but never drawn (the next one counts its changes from it), a
// picture drawn again without a newer frame, a drawing while the frame's layer is off.
std::vector<step> frame_sequence(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  const auto color = [&] { return static_cast<std::uint32_t>(random()) | 0x80000000u; };
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (std::uint32_t& pixel : pixels) pixel = color();
  const auto change_rows = [&](int top, int bottom) {
    for (int row = top; row <= bottom; ++row) {
      for (int x = 0; x < width; x += 1 + static_cast<int>(random() % 3)) {
        pixels[static_cast<std::size_t>(row) * width + x] = color();
      }
    }
  };
  std::vector<step> steps;
  std::uint64_t number = 1;
  steps.push_back({pixels, true, number++, 0, 0, -1, true, true});
  const auto next = [&](int top, int bottom, bool drawn) {
    change_rows(top, bottom);
    steps.push_back({pixels, true, number, number - 1, top, bottom, drawn, true});
    ++number;
  };
  next(5, 9, true);
  next(0, -1, true);  // nothing changed
  next(0, 0, true);
  next(height - 1, height - 1, true);
  next(height / 3, height / 2, false);  // never drawn: the next band does not cover its rows
  next(2, 3, true);
  steps.push_back({pixels, false, number - 1, number - 2, 2, 3, true, true});  // drawn again
  next(1, height - 2, true);
  next(7, 8, true);
  steps.back().layer_shown = false;  // the layer is off: no pixels go to the window
  next(10, 12, true);
  return steps;
}

rt::frame_drawing drawing_of(const layout& l, const step& s) {
  rt::frame_drawing drawing;
  drawing.pixels = s.layer_shown ? s.pixels.data() : nullptr;
  drawing.width = l.frame_width;
  drawing.height = l.frame_height;
  drawing.newer = s.newer;
  drawing.frame_number = s.frame_number;
  drawing.changes_since = s.changes_since;
  drawing.changed_top = s.changed_top;
  drawing.changed_bottom = s.changed_bottom;
  drawing.client_width = window_width;
  drawing.client_height = window_height;
  drawing.picture = l.picture;
  drawing.smoothing = l.smoothing;
  drawing.blend_over_below = l.blend_over_below;
  // The bars beside the picture, as the presentation lays them out.
  const rt::client_rect& p = l.picture;
  const rt::client_rect bars[4] = {{0, 0, window_width - 1, p.top - 1},
                                   {0, p.bottom + 1, window_width - 1, window_height - 1},
                                   {0, p.top, p.left - 1, p.bottom},
                                   {p.right + 1, p.top, window_width - 1, p.bottom}};
  for (const rt::client_rect& bar : bars) {
    if (bar.right >= bar.left && bar.bottom >= bar.top) drawing.bars[drawing.bar_count++] = bar;
  }
  return drawing;
}

// The window's back buffer as drawn, top row first, 0x00RRGGBB.
std::vector<std::uint32_t> window_pixels() {
  std::vector<std::uint32_t> bottom_up(static_cast<std::size_t>(window_width) * window_height);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, window_width, window_height, GL_BGRA, GL_UNSIGNED_BYTE, bottom_up.data());
  std::vector<std::uint32_t> top_down(bottom_up.size());
  for (int y = 0; y < window_height; ++y) {
    for (int x = 0; x < window_width; ++x) {
      top_down[static_cast<std::size_t>(y) * window_width + x] =
          bottom_up[static_cast<std::size_t>(window_height - 1 - y) * window_width + x] & 0xFFFFFFu;
    }
  }
  return top_down;
}

// What the window shows after each drawn step of the sequence through `path`. Frame numbers are
// moved past every earlier run's, as in a process whose frames keep counting.
std::vector<std::vector<std::uint32_t>> present_through(rt::sdl::frame_path path, const layout& l,
                                                        const std::vector<step>& steps) {
  static std::uint64_t run = 0;
  const std::uint64_t base = 1000 * ++run;
  rt::sdl::set_frame_path(path);
  std::vector<std::vector<std::uint32_t>> shown;
  for (step s : steps) {
    if (!s.drawn) continue;
    s.frame_number += base;
    if (s.changes_since != 0) s.changes_since += base;
    rt::sdl::draw_frame_gl(drawing_of(l, s));
    shown.push_back(window_pixels());
  }
  return shown;
}

// The first pixel where two pictures differ, for the failure's message.
std::string first_difference(const std::vector<std::uint32_t>& want, const std::vector<std::uint32_t>& got) {
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] != got[i]) {
      return "at " + std::to_string(i % window_width) + "," + std::to_string(i / window_width) + ": want " +
             std::to_string(want[i]) + ", got " + std::to_string(got[i]);
    }
  }
  return "";
}

class FramePaths : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return;
    ASSERT_TRUE(rt::sdl::prepare_gl_drawing());
    int width = 0, height = 0;
    std::string problem;
    window_open = rt::sdl::open_window("frame paths", window_width, window_height, width, height, problem);
    ASSERT_TRUE(window_open) << problem;
    ASSERT_EQ(width, window_width);
    ASSERT_EQ(height, window_height);
  }
  static void TearDownTestSuite() {
    if (window_open) rt::sdl::close_window();
    window_open = false;
  }
  void SetUp() override {
    if (!window_open) GTEST_SKIP() << "no X display";
  }
  static inline bool window_open = false;
};

TEST_F(FramePaths, EveryPathShowsThePixelsOfATextureMadeAfreshForEachFrame) {
  const layout layouts[] = {
      {"the frame filling the window", window_width, window_height, {0, 0, 199, 149}, false, false},
      {"its own size with bars around", 96, 64, {52, 43, 147, 106}, false, false},
      {"twice its size", 96, 64, {4, 11, 195, 138}, false, false},
      {"twice its size, smoothed", 96, 64, {4, 11, 195, 138}, true, false},
      {"its own size, smoothed", window_width, window_height, {0, 0, 199, 149}, true, false},
      {"blended over what lies below", window_width, window_height, {0, 0, 199, 149}, false, true},
      {"wider than the window", 240, 150, {-20, 0, 219, 149}, false, false},
  };
  unsigned seed = 1;
  for (const layout& l : layouts) {
    SCOPED_TRACE(l.what);
    const std::vector<step> steps = frame_sequence(l.frame_width, l.frame_height, seed++);
    const auto reference = present_through(rt::sdl::frame_path::whole_texture_quad, l, steps);
    for (const rt::sdl::frame_path path :
         {rt::sdl::frame_path::changed_rows_quad, rt::sdl::frame_path::changed_rows_copy}) {
      SCOPED_TRACE(path == rt::sdl::frame_path::changed_rows_quad ? "changed rows, quad" : "changed rows, copy");
      const auto shown = present_through(path, l, steps);
      ASSERT_EQ(shown.size(), reference.size());
      for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(first_difference(reference[i], shown[i]), "") << "drawing " << i;
      }
    }
  }
}

TEST_F(FramePaths, AFrameFillingTheWindowIsShownPixelForPixel) {
  const layout whole{"the frame filling the window", window_width, window_height, {0, 0, 199, 149}, false, false};
  const std::vector<step> steps = frame_sequence(window_width, window_height, 99);
  for (const rt::sdl::frame_path path :
       {rt::sdl::frame_path::whole_texture_quad, rt::sdl::frame_path::changed_rows_quad,
        rt::sdl::frame_path::changed_rows_copy}) {
    const auto shown = present_through(path, whole, steps);
    std::size_t drawn = 0;
    for (const step& s : steps) {
      if (!s.drawn) continue;
      if (s.layer_shown) {
        std::vector<std::uint32_t> want(s.pixels);
        for (std::uint32_t& pixel : want) pixel &= 0xFFFFFFu;
        EXPECT_EQ(first_difference(want, shown[drawn]), "")
            << "path " << static_cast<int>(path) << ", drawing " << drawn;
      }
      ++drawn;
    }
  }
}

TEST(FramePathChoice, ADriverThatDrawsInSoftwareIsKnownByItsRendererName) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa DRI Intel(R) HD Graphics 620 (KBL GT2)", false},
      {"Software Rasterizer", true},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::sdl::software_renderer(c.renderer), c.software) << (c.renderer ? c.renderer : "no renderer");
  }
}

}  // namespace
