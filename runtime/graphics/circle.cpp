#include "runtime/graphics/circle.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "runtime/base/errors.h"
#include "runtime/base/shared_words.h"
#include "runtime/graphics/coords.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/lines.h"
#include "runtime/graphics/plot.h"
#include "runtime/graphics/private/circle_unbounded.h"
#include "runtime/graphics/private/draw_round.h"
#include "runtime/graphics/private/line_clip.h"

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
void plot_far(std::int64_t x, std::int64_t y, std::uint32_t color) {
  const image_record& image = *dest_image;
  if (x < image.clip_x1 || x > image.clip_x2 || y < image.clip_y1 || y > image.clip_y2) return;
  plot_clipped(static_cast<int>(x), static_cast<int>(y), color);
}

// The radius line from the pixel centre to the arc's end at `angle`.
void radius_line(int pcx, int pcy, double rx, double ry, double angle, std::uint32_t color) {
  const std::int64_t ex = pcx + draw::trunc_count(rx * std::cos(angle) + 0.5);
  const std::int64_t ey = pcy - draw::trunc_count(ry * std::sin(angle) - 0.5);
  const auto narrow = [](std::int64_t v) { return draw::saturate_to_pixel(static_cast<long double>(v)); };
  plain_line(pcx, pcy, narrow(ex), narrow(ey), color);
}

// The image to draw on: null when there is none or when it is a text page (error 5).
image_record* circle_image() {
  image_record* image = dest_image;
  if (image == nullptr) return nullptr;
  if (image->is_text != 0) {
    record_error(error_code::illegal_function_call);
    return nullptr;
  }
  return image;
}

// Takes the arc's start and end angles, given or not: a negative one asks for a radius line at
// that end, and the two are put in order (an arc that passes angle 0 is inverted). False when an
// angle is beyond two pi (error 5).
bool read_arc_angles(int given, double& start, double& end, bool& start_line, bool& end_line, bool& inverted) {
  if ((given & circle_start_given) == 0) start = 0.0;
  if ((given & circle_end_given) == 0) end = two_pi;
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
    return false;
  }
  if (start > end) {
    std::swap(start, end);
    std::swap(start_line, end_line);
    inverted = true;
  }
  return true;
}

// The centre as given, made absolute when it is an offset from the graphics cursor.
void absolute_centre(const image_record& image, double& x, double& y, int given) {
  if ((given & circle_relative) != 0) {
    x += image.last_x;
    y += image.last_y;
  }
}

// Notes the centre as the image's last point.
void note_centre(image_record& image, double x, double y) {
  image.last_x = static_cast<float>(x);
  image.last_y = static_cast<float>(y);
}

// Squeezes the radii by the aspect `a`: below 1 the circle is flatter, above 1 narrower, and an
// aspect between -1 and 0 flattens it by a + 1.
void apply_aspect(double a, double r, double& rx, double& ry) {
  if (a >= 0) {
    if (a < 1) ry = r * a;
    if (a > 1) rx = r / a;
  } else if (a > -1) {
    ry = r * (a + 1);
  }
}

// How far a plotted pixel can lie from the true point of the ellipse it stands for, in each
// axis: half a pixel for rounding the centre and half for rounding the offset from it, with a
// pixel to spare.
constexpr double pixel_slack = 2.0;
// How far the walk's turned point (c, s) can drift from the unit circle, relatively: far above
// what the rounding of the longest walk adds up to (about 1e-9).
constexpr double drift_slack = 1e-6;

// The largest radius the walk goes round, in pixels (2^20). The walk takes about pi / 2 steps per
// pixel of radius, so this bounds it to 1.65 million steps (about 8 ms measured); a larger radius
// whose curve might be seen is error 6. (Any circle this size that can show in an image has its
// centre within 2^21 pixels of the image, so centres need no bound of their own.)
constexpr double largest_walked_radius = 1048576.0;

// The quick rejection: whether the ellipse's box, widened by half a pixel and taken about the
// unrounded centre, lies wholly beyond one edge of the clip rectangle. Such a circle draws
// nothing and leaves the drawing colour as it was, even where the rounding of its walk would
// have reached a pixel inside.
bool outside_clip(const image_record& image, exact_point centre, double rx, double ry) {
  return centre.x + rx + 0.5 < image.clip_x1 || centre.y + ry + 0.5 < image.clip_y1 ||
         centre.x - rx - 0.5 > image.clip_x2 || centre.y - ry - 0.5 > image.clip_y2;
}

// Whether the clip rectangle lies wholly inside the ellipse's hole, so that no pixel of the curve
// can fall within it. A pixel (X, Y) of the walk stands for the point (rx c, ry s) from the
// centre, with c^2 + s^2 at least 1 - drift_slack, and lies within the slack of it; so if every
// point of the rectangle, moved out by the slack, is strictly inside the ellipse shrunk by the
// drift, no pixel can be in the rectangle. The test is convex, so the corners decide. A flat
// ellipse (rx or ry 0) has no hole; a value that is not a number fails the test. Nor has one
// with a radius within the slack: each corner's term is then at least 1, so the answer is known
// without dividing.
bool clip_inside_hole(const image_record& image, exact_point centre, double rx, double ry) {
  if (rx <= pixel_slack || ry <= pixel_slack) return false;
  for (const int corner_x : {image.clip_x1, image.clip_x2}) {
    for (const int corner_y : {image.clip_y1, image.clip_y2}) {
      const double u = (std::fabs(corner_x - centre.x) + pixel_slack) / rx;
      const double v = (std::fabs(corner_y - centre.y) + pixel_slack) / ry;
      if (!(u * u + v * v < 1 - drift_slack)) return false;
    }
  }
  return true;
}

// The walk round a quarter of the circle: n steps of d radians, with the sine and cosine of d.
struct quarter_walk {
  std::int64_t n = 0;
  double d = 0.0;
  double sin_d = 0.0;
  double cos_d = 1.0;
};

// Works out the quarter walk for radius r: about one step per pixel of the quarter's length.
quarter_walk quarter_steps(double r) {
  quarter_walk walk;
  walk.n = draw::trunc_count(two_pi * r / 4 + 0.5);
  if (walk.n > 0) {
    walk.d = (pi / 2) / static_cast<double>(walk.n);
    walk.sin_d = std::sin(walk.d);
    walk.cos_d = std::cos(walk.d);
  }
  return walk;
}

// The angle counters of a walked point's four mirror images: k d, pi - k d, pi + k d and
// 2 pi - k d, each summed step by step.
struct mirror_angles {
  double first = 0.0;
  double second = pi;
  double third = pi;
  double fourth = two_pi;
};

// Walks a quarter of the ellipse, the point (c, s) turned by d at each step, and hands each point
// to plot to `plot_mirrors` as its offset (px, py) from the centre pixel, with the angle counters
// of the step that plots it. A point waits while the next one is still within one pixel of the
// point plotted last; only the last of such a run is plotted.
template <class plot_function>
void walk_quarter(double rx, double ry, const quarter_walk& walk, plot_function&& plot_mirrors) {
  mirror_angles angles;
  double c = 1.0, s = 0.0;
  std::int64_t last_x = 0, last_y = 0;        // L: the point plotted last
  std::int64_t pending_x = 0, pending_y = 0;  // P: the point waiting to be plotted
  for (std::int64_t k = 0; k <= walk.n; ++k) {
    const std::int64_t px = draw::trunc_count(rx * c + 0.5);
    const std::int64_t py = draw::trunc_count(ry * s - 0.5);
    if (k == 0) {
      pending_x = px;
      pending_y = py;
      plot_mirrors(pending_x, pending_y, angles);
      last_x = pending_x;
      last_y = pending_y;
    } else if (std::llabs(px - last_x) < 2 && std::llabs(py - last_y) < 2) {
      pending_x = px;
      pending_y = py;
    } else {
      plot_mirrors(pending_x, pending_y, angles);
      last_x = pending_x;
      last_y = pending_y;
      pending_x = px;
      pending_y = py;
    }
    if (k == walk.n) break;
    const double c_next = c * walk.cos_d + s * walk.sin_d;
    s = s * walk.cos_d - c * walk.sin_d;
    c = c_next;
    angles.first += walk.d;
    angles.second -= walk.d;
    angles.third += walk.d;
    angles.fourth -= walk.d;
  }
  plot_mirrors(pending_x, pending_y, angles);
}

// Walks the quarter and plots the four mirror images of each point that lie within the arc.
void plot_arc(int pcx, int pcy, double rx, double ry, const arc_range& arc, const quarter_walk& walk,
              std::uint32_t color) {
  walk_quarter(rx, ry, walk, [&](std::int64_t px, std::int64_t py, const mirror_angles& angles) {
    if (arc.passes(angles.first)) plot_far(pcx + px, pcy + py, color);
    if (arc.passes(angles.second)) plot_far(pcx - px, pcy + py, color);
    if (arc.passes(angles.third)) plot_far(pcx - px, pcy - py, color);
    if (arc.passes(angles.fourth)) plot_far(pcx + px, pcy - py, color);
  });
}

// The pixels the walk of a small full circle plots, as offsets from its centre pixel, kept for the
// next circle with the same three radii: the offsets depend on nothing else, so drawing them again
// lights what the walk would, without its sine, cosine and per-step tests. The result screens'
// big text draws hundreds of radius-1 circles in a row.
struct recorded_walk {
  // The longest quarter recorded: 64 steps, a radius up to about 41 pixels.
  static constexpr std::int64_t most_steps = 64;
  // A point for the first step, one for each later step at most, and the last: four mirrors each.
  static constexpr int most_plots = 4 * (most_steps + 2);
  struct offset {
    std::int16_t x, y;
  };

  bool valid = false;
  std::uint64_t r_bits = 0, rx_bits = 0, ry_bits = 0;  // the radii walked, bit for bit
  int plot_count = 0;                                  // every store the walk makes, in its order, repeats included
  int distinct_count = 0;                              // each pixel once
  int reach_x = 0, reach_y = 0;                        // the largest offset in each axis, either way
  offset plots[most_plots];
  offset distinct[most_plots];
  // The distinct offsets as byte offsets in a palette image `byte_width` pixels wide, worked out
  // at the first replay on such an image (-1: not yet).
  std::ptrdiff_t byte_width = -1;
  std::ptrdiff_t byte_offsets[most_plots];

  bool holds(double r, double rx, double ry) const {
    return valid && r_bits == rt::bit_cast<std::uint64_t>(r) && rx_bits == rt::bit_cast<std::uint64_t>(rx) &&
           ry_bits == rt::bit_cast<std::uint64_t>(ry);
  }
};

// The last walk recorded on this thread.
thread_local recorded_walk last_walk;

// Records the walk of the full ellipse with radii rx and ry, of the quarter `walk` worked out for
// radius r: each point's four mirror images in the order plot_arc plots them, then the same
// offsets without repeats.
void record_walk(recorded_walk& record, double r, double rx, double ry, const quarter_walk& walk) {
  record.valid = false;
  record.plot_count = 0;
  record.reach_x = record.reach_y = 0;
  walk_quarter(rx, ry, walk, [&](std::int64_t px, std::int64_t py, const mirror_angles&) {
    const auto x = static_cast<std::int16_t>(px), y = static_cast<std::int16_t>(py);
    const auto minus_x = static_cast<std::int16_t>(-px), minus_y = static_cast<std::int16_t>(-py);
    for (const recorded_walk::offset o : {recorded_walk::offset{x, y}, recorded_walk::offset{minus_x, y},
                                          recorded_walk::offset{minus_x, minus_y}, recorded_walk::offset{x, minus_y}})
      record.plots[record.plot_count++] = o;
    record.reach_x = std::max(record.reach_x, static_cast<int>(std::llabs(px)));
    record.reach_y = std::max(record.reach_y, static_cast<int>(std::llabs(py)));
  });
  record.distinct_count = 0;
  for (int i = 0; i < record.plot_count; ++i) {
    const recorded_walk::offset o = record.plots[i];
    bool seen = false;
    for (int j = 0; j < record.distinct_count && !seen; ++j)
      seen = record.distinct[j].x == o.x && record.distinct[j].y == o.y;
    if (!seen) record.distinct[record.distinct_count++] = o;
  }
  record.byte_width = -1;
  record.r_bits = rt::bit_cast<std::uint64_t>(r);
  record.rx_bits = rt::bit_cast<std::uint64_t>(rx);
  record.ry_bits = rt::bit_cast<std::uint64_t>(ry);
  record.valid = true;
}

// Whether every offset of the walk around the centre pixel (pcx, pcy) lands inside the clip
// rectangle.
bool walk_inside_clip(const recorded_walk& record, const image_record& image, std::int64_t cx, std::int64_t cy) {
  return cx - record.reach_x >= image.clip_x1 && cx + record.reach_x <= image.clip_x2 &&
         cy - record.reach_y >= image.clip_y1 && cy + record.reach_y <= image.clip_y2;
}

// Plots a recorded walk around the centre pixel (pcx, pcy). A store that leaves the same pixel
// however often it is made (a palette image, or a 32-bit one with blending off) is made once per
// pixel; a blended store as often as the walk makes it. When every offset lands inside the clip
// rectangle the pixels are stored without tests, a palette image's straight into its bytes as
// plot_pixel stores them; otherwise each store is clipped.
void replay_walk(recorded_walk& record, const image_record& image, int pcx, int pcy, std::uint32_t color) {
  const bool repeats_change_nothing = image.bytes_per_pixel != 4 || image.blend_off != 0;
  const recorded_walk::offset* offsets = repeats_change_nothing ? record.distinct : record.plots;
  const int count = repeats_change_nothing ? record.distinct_count : record.plot_count;
  const std::int64_t cx = pcx, cy = pcy;
  if (!walk_inside_clip(record, image, cx, cy)) {
    for (int i = 0; i < count; ++i) plot_far(cx + offsets[i].x, cy + offsets[i].y, color);
  } else if (image.bytes_per_pixel == 1) {
    const auto value = static_cast<std::uint8_t>(color & image.color_mask);
    const std::ptrdiff_t width = image.width;
    if (record.byte_width != width) {
      for (int i = 0; i < record.distinct_count; ++i)
        record.byte_offsets[i] = record.distinct[i].y * width + record.distinct[i].x;
      record.byte_width = width;
    }
    std::uint8_t* centre = image.pixels + pcy * width + pcx;
    for (int i = 0; i < count; ++i) centre[record.byte_offsets[i]] = value;
  } else {
    for (int i = 0; i < count; ++i) plot_pixel(pcx + offsets[i].x, pcy + offsets[i].y, color);
  }
}

// Whether every angle counter of the walk passes the arc: the counters stay between 0 and 2 pi,
// so an arc from 0 to 2 pi that is not inverted takes every mirror image.
bool whole_circle(const arc_range& arc) { return !arc.inverted && arc.start <= 0 && arc.end >= two_pi; }

// Whether draw_circle guards against hostile sizes: it skips a curve that cannot reach the clip
// rectangle and bounds the radius it walks.
enum class hostile_guard { on, off };
// Whether draw_circle draws a small full circle from the walk recorded for its radii, or walks it.
enum class walk_replay { on, off };

void draw_circle_checked(double x, double y, double radius, std::uint32_t color, double start, double end,
                         double aspect, int given, hostile_guard guard, walk_replay replay) {
  if (error_pending()) return;
  image_record* image = circle_image();
  if (image == nullptr) return;
  bool start_line = false;
  bool end_line = false;
  bool inverted = false;
  if (!read_arc_angles(given, start, end, start_line, end_line, inverted)) return;
  const arc_range arc{start, end, inverted};
  absolute_centre(*image, x, y, given);

  const exact_point centre = exact_pixel(*image, x, y);
  const exact_point edge = exact_pixel(*image, x + radius, y);
  const double r = std::fabs(edge.x - centre.x);
  double rx = r;
  double ry = r;
  apply_aspect((given & circle_aspect_given) != 0 ? aspect : default_aspect(image->compat_mode), r, rx, ry);

  // A circle wholly outside the clip rectangle only moves the cursor to its centre.
  if (outside_clip(*image, centre, rx, ry)) {
    note_centre(*image, x, y);
    return;
  }
  if ((given & circle_color_given) == 0) color = static_cast<std::uint32_t>(image->fg_color);

  // A centre or radius that is not a number lights nothing; nor does a curve whose hole holds the
  // whole clip rectangle, however large. Both leave the cursor and the drawing colour as the walk
  // would.
  const bool guarded = guard == hostile_guard::on;
  const bool radius_lines = start_line || end_line;
  if (std::isnan(centre.x) || std::isnan(centre.y) || std::isnan(r) ||
      (guarded && !radius_lines && clip_inside_hole(*image, centre, rx, ry))) {
    note_centre(*image, x, y);
    image->draw_color = color;
    return;
  }
  if (guarded && !(r <= largest_walked_radius)) {
    record_error(error_code::overflow);
    return;
  }
  note_centre(*image, x, y);
  const int pcx = draw::round_away(centre.x);
  const int pcy = draw::round_away(centre.y);
  image->draw_color = color;
  // A small full circle is drawn from the walk recorded for its radii, recorded first when the
  // last one was of other radii; any other curve is walked.
  const bool replayable = replay == walk_replay::on && !radius_lines && whole_circle(arc);
  if (replayable && last_walk.holds(r, rx, ry)) {
    replay_walk(last_walk, *image, pcx, pcy, color);
    return;
  }
  const quarter_walk walk = quarter_steps(r);
  if (replayable && walk.n <= recorded_walk::most_steps) {
    record_walk(last_walk, r, rx, ry, walk);
    replay_walk(last_walk, *image, pcx, pcy, color);
    return;
  }

  if (start_line) radius_line(pcx, pcy, rx, ry, start, color);
  plot_arc(pcx, pcy, rx, ry, arc, walk, color);
  if (end_line) radius_line(pcx, pcy, rx, ry, end, color);
}

// A whole circle in a given colour, of radii whose walk is recorded and too small for a hole:
// drawn as draw_circle_checked draws it, without the set-up that such a circle does not need (the
// arc's angles, the radius lines, the hole and size guards). The big text draws hundreds of them
// in a row. False, with nothing changed, for any circle that needs more: the caller then draws
// it the general way.
bool draw_recorded_circle(double x, double y, double radius, std::uint32_t color) {
  if (error_pending()) return false;
  image_record* image = dest_image;
  if (image == nullptr || image->is_text != 0) return false;
  const bool plain = image->coord_mode == 0;
  const exact_point centre = plain ? exact_point{x, y} : exact_pixel(*image, x, y);
  const exact_point edge = plain ? exact_point{x + radius, y} : exact_pixel(*image, x + radius, y);
  const double r = std::fabs(edge.x - centre.x);
  double rx = r;
  double ry = r;
  apply_aspect(default_aspect(image->compat_mode), r, rx, ry);
  if (!last_walk.holds(r, rx, ry) || !(rx <= pixel_slack || ry <= pixel_slack)) return false;
  if (outside_clip(*image, centre, rx, ry) || !(std::fabs(centre.x) < 1e9) || !(std::fabs(centre.y) < 1e9)) {
    return false;
  }
  // A centre this near the clip rectangle is far inside the int range (and a number): rounded
  // halves away from zero as draw::round_away does, with nothing to saturate.
  const auto round_near = [](double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); };
  const int pcx = round_near(centre.x);
  const int pcy = round_near(centre.y);
  note_centre(*image, x, y);
  image->draw_color = color;
  if (image->bytes_per_pixel == 1 && last_walk.byte_width == image->width &&
      walk_inside_clip(last_walk, *image, pcx, pcy)) {
    // Stored as replay_walk stores a palette image's pixels, each once.
    const auto value = static_cast<std::uint8_t>(color & image->color_mask);
    std::uint8_t* centre_pixel = image->pixels + static_cast<std::ptrdiff_t>(pcy) * image->width + pcx;
    for (int i = 0; i < last_walk.distinct_count; ++i) centre_pixel[last_walk.byte_offsets[i]] = value;
    return true;
  }
  replay_walk(last_walk, *image, pcx, pcy, color);
  return true;
}

}  // namespace

double default_aspect(int compat_mode) {
  switch (compat_mode) {
    case 1:
    case 7:
    case 13: return 0.8333333333333334;
    case 2:
    case 8: return 0.4166666666666667;
    case 9:
    case 10: return 0.7291666666666666;
    default: return 1.0;
  }
}

void draw_circle(double x, double y, double radius, std::uint32_t color, double start, double end, double aspect,
                 int given) {
  if (given == circle_color_given && draw_recorded_circle(x, y, radius, color)) return;
  draw_circle_checked(x, y, radius, color, start, end, aspect, given, hostile_guard::on, walk_replay::on);
}

void draw_circle_unbounded(double x, double y, double radius, std::uint32_t color, double start, double end,
                           double aspect, int given) {
  draw_circle_checked(x, y, radius, color, start, end, aspect, given, hostile_guard::off, walk_replay::off);
}

void draw_circle_walked(double x, double y, double radius, std::uint32_t color, double start, double end, double aspect,
                        int given) {
  draw_circle_checked(x, y, radius, color, start, end, aspect, given, hostile_guard::on, walk_replay::off);
}

}  // namespace rt
