// The drawing paths of the game, each beside a plain reference loop or floor measured in the same
// run: the wireframe view (2,400 lines, many running far off the page), the sky and ground boxes,
// and a filled disc (a circle and a flood fill of its inside, beside the same circle filled by a
// plain scan-line fill written here), and the result screens' big text of radius-1 circles beside
// a floor that stores the same pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/base/errors.h"
#include "runtime/graphics/circle.h"
#include "runtime/graphics/flood_fill.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/lines.h"

namespace {

constexpr int page_w = 640;
constexpr int page_h = 480;

// A 640 x 480 16-colour page selected as dest_image, as mode 12 makes it.
struct page {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(page_w * page_h, 0);
  std::vector<std::uint32_t> palette = std::vector<std::uint32_t>(256, 0);
  rt::image_record record{};

  page() {
    rt::pending_error.store(0);
    rt::init_image_record(record, pixels.data(), palette.data(), page_w, page_h, 12);
    rt::dest_image = rt::source_image = &record;
  }
  ~page() { rt::dest_image = rt::source_image = nullptr; }
};

struct segment {
  float x1, y1, x2, y2;
};

// Lanes 1-5, tiers 1-4, slices 1-10: a box 128 wide and 60 high centred at
// (128 l - 384, 240 - 76 t), near face at depth s - 0.5, far face one further, projected as
// (x / d + 320, y / d + 240); twelve edges each.
std::vector<segment> wireframe_scene() {
  std::vector<segment> lines;
  for (int l = 1; l <= 5; ++l)
    for (int t = 1; t <= 4; ++t)
      for (int s = 1; s <= 10; ++s) {
        const float cx = 128.0f * l - 384.0f, cy = 240.0f - 76.0f * t;
        const float xs[2] = {cx - 64.0f, cx + 64.0f}, ys[2] = {cy - 30.0f, cy + 30.0f};
        const float ds[2] = {s - 0.5f, s + 0.5f};
        const auto px = [&](int i, int k) { return xs[i] / ds[k] + 320.0f; };
        const auto py = [&](int j, int k) { return ys[j] / ds[k] + 240.0f; };
        for (int k = 0; k < 2; ++k) {
          lines.push_back({px(0, k), py(0, k), px(1, k), py(0, k)});
          lines.push_back({px(1, k), py(0, k), px(1, k), py(1, k)});
          lines.push_back({px(1, k), py(1, k), px(0, k), py(1, k)});
          lines.push_back({px(0, k), py(1, k), px(0, k), py(0, k)});
        }
        for (int i = 0; i < 2; ++i)
          for (int j = 0; j < 2; ++j) lines.push_back({px(i, 0), py(j, 0), px(i, 1), py(j, 1)});
      }
  return lines;
}

void wireframe_draw_line(benchmark::State& state) {
  page p;
  const std::vector<segment> scene = wireframe_scene();
  for (auto _ : state) {
    for (const segment& s : scene)
      rt::draw_line(s.x1, s.y1, s.x2, s.y2, 15, rt::line_shape, 0, rt::line_first_given | rt::line_color_given);
    benchmark::ClobberMemory();
  }
  state.counters["lines"] = static_cast<double>(scene.size());
}
BENCHMARK(wireframe_draw_line)->Unit(benchmark::kMicrosecond);

// Reference: the same lines walked over their whole length without clipping first, one bounds
// test per pixel (a plain digital differential analyser).
void wireframe_reference_unclipped_walk(benchmark::State& state) {
  page p;
  const std::vector<segment> scene = wireframe_scene();
  for (auto _ : state) {
    for (const segment& s : scene) {
      const int x1 = static_cast<int>(std::lround(s.x1)), y1 = static_cast<int>(std::lround(s.y1));
      const int x2 = static_cast<int>(std::lround(s.x2)), y2 = static_cast<int>(std::lround(s.y2));
      const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
      const float dx = steps ? static_cast<float>(x2 - x1) / steps : 0,
                  dy = steps ? static_cast<float>(y2 - y1) / steps : 0;
      float x = x1, y = y1;
      for (int i = 0; i <= steps; ++i) {
        const int ix = static_cast<int>(x + 0.5f), iy = static_cast<int>(y + 0.5f);
        if (ix >= 0 && ix < page_w && iy >= 0 && iy < page_h) p.pixels[iy * page_w + ix] = 15;
        x += dx;
        y += dy;
      }
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(wireframe_reference_unclipped_walk)->Unit(benchmark::kMicrosecond);

void sky_and_ground_boxes(benchmark::State& state) {
  page p;
  for (auto _ : state) {
    rt::draw_line(0, 0, 639, 239, 1, rt::filled_box_shape, 0, rt::line_first_given | rt::line_color_given);
    rt::draw_line(0, 240, 639, 479, 2, rt::filled_box_shape, 0, rt::line_first_given | rt::line_color_given);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(sky_and_ground_boxes)->Unit(benchmark::kMicrosecond);

// Floor: one memset of the whole page.
void sky_and_ground_floor_memset(benchmark::State& state) {
  page p;
  for (auto _ : state) {
    std::memset(p.pixels.data(), 1, p.pixels.size());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(sky_and_ground_floor_memset)->Unit(benchmark::kMicrosecond);

// The game's filled disc: a circle of radius 20 in colour 1, then a fill of its inside, then
// the same fill in colour 0 erasing it again (so every round starts from an empty page).
void disc_circle_and_fill(benchmark::State& state) {
  page p;
  for (auto _ : state) {
    rt::draw_circle(320, 240, 20, 1, 0, 0, 0, rt::circle_color_given);
    rt::flood_fill(320, 240, 1, 0, rt::fill_color_given);
    rt::flood_fill(320, 240, 0, 0, rt::fill_color_given);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(disc_circle_and_fill)->Unit(benchmark::kMicrosecond);

// Floor for the fill: the textbook scan-line fill of a palette page, written here, with no
// visited map (a pixel of the fill colour counts as done, which is right for this disc but not
// for every region: the run-time's fill must also pass through pixels that already have the fill
// colour) and no clipping rectangle.
void plain_scanline_fill(std::uint8_t* pixels, int seed_x, int seed_y, std::uint8_t fill, std::uint8_t border) {
  struct span {
    int x1, x2, y;
  };
  static std::vector<span> stack;
  const auto open = [&](int x, int y) {
    const std::uint8_t pixel = pixels[y * page_w + x];
    return pixel != border && pixel != fill;
  };
  if (!open(seed_x, seed_y)) return;
  stack.clear();
  stack.push_back({seed_x, seed_x, seed_y});
  while (!stack.empty()) {
    const span s = stack.back();
    stack.pop_back();
    for (int x = s.x1; x <= s.x2; ++x) {
      if (!open(x, s.y)) continue;
      int left = x, right = x;
      while (left > 0 && open(left - 1, s.y)) --left;
      while (right < page_w - 1 && open(right + 1, s.y)) ++right;
      std::memset(pixels + s.y * page_w + left, fill, static_cast<std::size_t>(right - left + 1));
      if (s.y > 0) stack.push_back({left, right, s.y - 1});
      if (s.y < page_h - 1) stack.push_back({left, right, s.y + 1});
      x = right + 1;
    }
  }
}

// The same circle, filled and erased by the plain scan-line fill above.
void disc_circle_and_floor_scanline_fill(benchmark::State& state) {
  page p;
  for (auto _ : state) {
    rt::draw_circle(320, 240, 20, 1, 0, 0, 0, rt::circle_color_given);
    plain_scanline_fill(p.pixels.data(), 320, 240, 1, 1);
    plain_scanline_fill(p.pixels.data(), 320, 240, 0, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(disc_circle_and_floor_scanline_fill)->Unit(benchmark::kMicrosecond);

// The circle alone, to tell the fills' share of the two above.
void disc_circle_only(benchmark::State& state) {
  page p;
  for (auto _ : state) {
    rt::draw_circle(320, 240, 20, 1, 0, 0, 0, rt::circle_color_given);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(disc_circle_only)->Unit(benchmark::kMicrosecond);

// Reference: the same disc drawn and erased as rows of a plain scan-line loop.
void disc_reference_scanlines(benchmark::State& state) {
  page p;
  for (auto _ : state) {
    for (std::uint8_t color : {std::uint8_t{1}, std::uint8_t{0}}) {
      for (int dy = -20; dy <= 20; ++dy) {
        const int half = static_cast<int>(std::sqrt(400.0 - dy * dy) + 0.5);
        std::memset(&p.pixels[(240 + dy) * page_w + 320 - half], color, 2 * half + 1);
      }
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(disc_reference_scanlines)->Unit(benchmark::kMicrosecond);

// The centres of the result screens' big text: the lit pixel (x, y) of a hidden line of text, for
// x 1 to 300 and y 1 to 16, becomes a radius-1 circle at (2x + 50, 2y + 50 row), rows 1 to 5. A
// fixed scatter lights about a quarter of the pixels as the letters do; the last columns put
// centres on and past the page's right edge.
struct pixel {
  int x, y;
};

std::vector<pixel> big_text_centres() {
  std::vector<pixel> centres;
  for (int row = 1; row <= 5; ++row)
    for (int x = 1; x <= 300; ++x)
      for (int y = 1; y <= 16; ++y) {
        const std::uint32_t hash = (static_cast<std::uint32_t>(x * 73 + y * 151 + row * 31) * 2654435761u) >> 28;
        if (hash < 4) centres.push_back({2 * x + 50, 2 * y + 50 * row});
      }
  return centres;
}

// The big text's radius-1 circles through rt::draw_circle; the time per circle is the inverse of
// items_per_second (and is shown as the counter per_circle).
void big_text_radius_one_circles(benchmark::State& state) {
  page p;
  const std::vector<pixel> centres = big_text_centres();
  for (auto _ : state) {
    for (const pixel& c : centres) rt::draw_circle(c.x, c.y, 1, 5, 0, 0, 0, rt::circle_color_given);
    benchmark::ClobberMemory();
  }
  const double circles = static_cast<double>(centres.size());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * centres.size()));
  state.counters["per_circle"] =
      benchmark::Counter(circles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(big_text_radius_one_circles)->Unit(benchmark::kMicrosecond);

// Floor: the four pixels a radius-1 circle lights around a whole centre (its right, left, upper
// and lower neighbours), each tested against the page and stored, at the same centres: the least
// work the picture needs. Before timing, the floor's page is checked against draw_circle's.
void plain_radius_one_plot(std::vector<std::uint8_t>& pixels, const std::vector<pixel>& centres, std::uint8_t color) {
  for (const pixel& c : centres) {
    const pixel points[4] = {{c.x + 1, c.y}, {c.x - 1, c.y}, {c.x, c.y - 1}, {c.x, c.y + 1}};
    for (const pixel& q : points)
      if (q.x >= 0 && q.x < page_w && q.y >= 0 && q.y < page_h) pixels[q.y * page_w + q.x] = color;
  }
}

void big_text_radius_one_floor_plot(benchmark::State& state) {
  const std::vector<pixel> centres = big_text_centres();
  std::vector<std::uint8_t> drawn;
  {
    page p;
    for (const pixel& c : centres) rt::draw_circle(c.x, c.y, 1, 5, 0, 0, 0, rt::circle_color_given);
    drawn = p.pixels;
  }
  page p;
  plain_radius_one_plot(p.pixels, centres, 5);
  if (p.pixels != drawn) state.SkipWithError("the floor lights other pixels than draw_circle");
  for (auto _ : state) {
    plain_radius_one_plot(p.pixels, centres, 5);
    benchmark::ClobberMemory();
  }
  const double circles = static_cast<double>(centres.size());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * centres.size()));
  state.counters["per_circle"] =
      benchmark::Counter(circles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(big_text_radius_one_floor_plot)->Unit(benchmark::kMicrosecond);

// The longest walk a circle may take: radius 2^20 pixels, its top on the page's middle row.
void largest_walked_circle(benchmark::State& state) {
  page p;
  constexpr double radius = 1048576.0;
  for (auto _ : state) {
    rt::draw_circle(320, 240 + radius, radius, 1, 0, 0, 0, rt::circle_color_given);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(largest_walked_circle)->Unit(benchmark::kMillisecond);

// Hostile circles, answered without a walk: the page in the hole of a radius of 1e38 around a far
// centre, and a radius of 3e9 whose curve crosses the page (error 6).
void hostile_circles(benchmark::State& state) {
  page p;
  for (auto _ : state) {
    rt::draw_circle(3e9, 2147483648.0, 1e38, 1, 0, 0, 0, rt::circle_color_given);
    rt::draw_circle(320, 240 + 3e9, 3e9, 1, 0, 0, 0, rt::circle_color_given);
    rt::pending_error.store(0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(hostile_circles)->Unit(benchmark::kMicrosecond);

}  // namespace
