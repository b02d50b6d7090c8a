#include "runtime/graphics/circle.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "runtime/base/errors.h"
#include "runtime/graphics/coords.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/lines.h"
#include "runtime/graphics/private/draw_round.h"

namespace rt {

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

struct arc_range {
  double start;
  double end;
  bool inverted;
  bool passes(double angle) const {
    return inverted ? (angle <= start || angle >= end) : (start <= angle && angle <= end);
  }
};

// plot_clipped for positions that may lie far beyond the int range of pixels.
void plot_far(std::int64_t x, std::int64_t y, std::uint32_t colour) {
  const image_record& image = *dest_image;
  if (x < image.clip_x1 || x > image.clip_x2 || y < image.clip_y1 || y > image.clip_y2) return;
  plot_clipped(static_cast<int>(x), static_cast<int>(y), colour);
}

// The radius line from the pixel centre to the arc's end at `angle`.
void radius_line(int pcx, int pcy, double rx, double ry, double angle, std::uint32_t colour) {
  const std::int64_t ex = pcx + draw::trunc_count(rx * std::cos(angle) + 0.5);
  const std::int64_t ey = pcy - draw::trunc_count(ry * std::sin(angle) - 0.5);
  const auto narrow = [](std::int64_t v) { return draw::saturate_to_pixel(static_cast<long double>(v)); };
  plain_line(pcx, pcy, narrow(ex), narrow(ey), colour);
}

}  // namespace

double default_aspect(int compat_mode) {
  switch (compat_mode) {
    case 1: case 7: case 13: return 0.8333333333333334;
    case 2: case 8: return 0.4166666666666667;
    case 9: case 10: return 0.7291666666666666;
    default: return 1.0;
  }
}

void draw_circle(double x, double y, double radius, std::uint32_t colour, double start, double end, double aspect,
                 int given) {
  if (pending_error.load() != 0) return;
  image_record* image = dest_image;
  if (image == nullptr) return;
  if (image->is_text != 0) {
    record_error(error_code::illegal_function_call);
    return;
  }
  if ((given & circle_start_given) == 0) start = 0.0;
  if ((given & circle_end_given) == 0) end = two_pi;
  bool start_line = false;
  bool end_line = false;
  if (start < 0) {
    start = -start;
    start_line = true;
  }
  if (end < 0) {
    end = -end;
    end_line = true;
  }
  if (start > two_pi || end > two_pi) {
    record_error(error_code::illegal_function_call);
    return;
  }
  bool inverted = false;
  if (start > end) {
    std::swap(start, end);
    std::swap(start_line, end_line);
    inverted = true;
  }
  const arc_range arc{start, end, inverted};

  if ((given & circle_relative) != 0) {
    x += image->last_x;
    y += image->last_y;
  }
  image->last_x = static_cast<float>(x);
  image->last_y = static_cast<float>(y);

  const exact_point centre = exact_pixel(*image, x, y);
  const exact_point edge = exact_pixel(*image, x + radius, y);
  const double r = std::fabs(edge.x - centre.x);
  // A centre or radius that is not a finite number draws nothing, like a circle off the view.
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(r)) return;
  const int pcx = draw::round_away(centre.x);
  const int pcy = draw::round_away(centre.y);

  double rx = r;
  double ry = r;
  const double a = (given & circle_aspect_given) != 0 ? aspect : default_aspect(image->compat_mode);
  if (a >= 0) {
    if (a < 1) ry = r * a;
    if (a > 1) rx = r / a;
  } else if (a > -1) {
    ry = r * (a + 1);
  }

  if (centre.x + rx + 0.5 < image->clip_x1 || centre.y + ry + 0.5 < image->clip_y1 ||
      centre.x - rx - 0.5 > image->clip_x2 || centre.y - ry - 0.5 > image->clip_y2) {
    return;
  }

  if ((given & circle_colour_given) == 0) colour = static_cast<std::uint32_t>(image->fg_color);
  image->draw_color = colour;

  const std::int64_t n = draw::trunc_count(two_pi * r / 4 + 0.5);
  double d = 0.0, sin_d = 0.0, cos_d = 1.0;
  if (n > 0) {
    d = (pi / 2) / static_cast<double>(n);
    sin_d = std::sin(d);
    cos_d = std::cos(d);
  }

  if (start_line) radius_line(pcx, pcy, rx, ry, start, colour);

  // Angle counters of the four mirror images: k d, pi - k d, pi + k d and 2 pi - k d.
  double a1 = 0.0, a2 = pi, a3 = pi, a4 = two_pi;
  const auto plot_mirrors = [&](std::int64_t px, std::int64_t py) {
    if (arc.passes(a1)) plot_far(pcx + px, pcy + py, colour);
    if (arc.passes(a2)) plot_far(pcx - px, pcy + py, colour);
    if (arc.passes(a3)) plot_far(pcx - px, pcy - py, colour);
    if (arc.passes(a4)) plot_far(pcx + px, pcy - py, colour);
  };

  double c = 1.0, s = 0.0;
  std::int64_t last_x = 0, last_y = 0;        // L: the point plotted last
  std::int64_t pending_x = 0, pending_y = 0;  // P: the point waiting to be plotted
  for (std::int64_t k = 0; k <= n; ++k) {
    const std::int64_t px = draw::trunc_count(rx * c + 0.5);
    const std::int64_t py = draw::trunc_count(ry * s - 0.5);
    if (k == 0) {
      pending_x = px;
      pending_y = py;
      plot_mirrors(pending_x, pending_y);
      last_x = pending_x;
      last_y = pending_y;
    } else if (std::llabs(px - last_x) < 2 && std::llabs(py - last_y) < 2) {
      pending_x = px;
      pending_y = py;
    } else {
      plot_mirrors(pending_x, pending_y);
      last_x = pending_x;
      last_y = pending_y;
      pending_x = px;
      pending_y = py;
    }
    if (k == n) break;
    const double c_next = c * cos_d + s * sin_d;
    s = s * cos_d - c * sin_d;
    c = c_next;
    a1 += d;
    a2 -= d;
    a3 += d;
    a4 -= d;
  }
  plot_mirrors(pending_x, pending_y);

  if (end_line) radius_line(pcx, pcy, rx, ry, end, colour);
}

}  // namespace rt
