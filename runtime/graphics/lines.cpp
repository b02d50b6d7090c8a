/*
 * Draws points, lines, box outlines and filled boxes into dest_image and reads single pixels from
 * source_image. The public drawing calls resolve relative or missing coordinates and colours,
 * store them in the image as its cursor and draw_color, then convert to pixels and clip. Lines
 * pass through clip_line and then walk_on_dest; boxes are clamped by fill_box before fill_rect
 * writes whole rows with no bounds test of its own. A pending error makes set_pixel, reset_pixel,
 * get_pixel and draw_line do nothing, while the lower-level calls do not look at it.
 */
#include "runtime/graphics/lines.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "runtime/base/errors.h"
#include "runtime/graphics/coords.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/plot.h"
#include "runtime/graphics/private/draw_blend.h"
#include "runtime/graphics/private/draw_round.h"
#include "runtime/graphics/private/draw_walk.h"
#include "runtime/graphics/private/line_clip.h"

namespace rt {

namespace {

// num / den for the clipping slopes; a zero divisor gives an infinity of the numerator's sign
// without raising the division-by-zero exception.
double slope(double num, double den) {
  if (den != 0) return num / den;
  if (num > 0) return std::numeric_limits<double>::infinity();
  if (num < 0) return -std::numeric_limits<double>::infinity();
  // Reached only when both differences are zero; NaN fails the comparisons in move_end, so a
  // single point is never moved.
  return std::numeric_limits<double>::quiet_NaN();
}

// The edges are inclusive: with x1 = 0 and x2 = 9, x = 9 is inside and x = 10 is outside.
struct clip_rect {
  int x1, y1, x2, y2;
  bool outside(int x, int y) const { return x < x1 || x > x2 || y < y1 || y > y2; }
};

// Moves the end (ax, ay), which lies outside the rectangle, onto its edge along the line towards
// (bx, by). Returns false if the line misses the rectangle.
bool move_end(int& ax, int& ay, int bx, int by, const clip_rect& r) {
  // Each slope divides by the absolute difference on the other axis, so its sign still tells the
  // direction of travel and multiplying by a positive distance gives the shift. The subtraction is
  // done in double because the difference of two ints can overflow.
  const double sx = slope(static_cast<double>(bx) - ax, std::fabs(static_cast<double>(by) - ay));
  const double sy = slope(static_cast<double>(by) - ay, std::fabs(static_cast<double>(bx) - ax));
  // An edge is taken only if the line crosses it within the rectangle's side; otherwise the next
  // edge is tried, since an end beyond a corner can enter through either of two sides.
  if (ax > r.x2 && sx < 0) {
    const double y = sy * (static_cast<double>(ax) - r.x2) + ay;
    if (r.y1 <= y && y <= r.y2) {
      ax = r.x2;
      ay = draw::round_even_float(y);
      return true;
    }
  }
  // From (-10, 0) towards (10, 20) with the left edge at 0, sy is 1, so y = 1 * 10 + 0 and the end
  // becomes (0, 10).
  if (ax < r.x1 && sx > 0) {
    const double y = sy * (static_cast<double>(r.x1) - ax) + ay;
    if (r.y1 <= y && y <= r.y2) {
      ax = r.x1;
      ay = draw::round_even_float(y);
      return true;
    }
  }
  if (ay < r.y1 && sy > 0) {
    const double x = sx * (static_cast<double>(r.y1) - ay) + ax;
    if (r.x1 <= x && x <= r.x2) {
      ax = draw::round_even_float(x);
      ay = r.y1;
      return true;
    }
  }
  if (ay > r.y2 && sy < 0) {
    const double x = sx * (static_cast<double>(ay) - r.y2) + ax;
    if (r.x1 <= x && x <= r.x2) {
      ax = draw::round_even_float(x);
      ay = r.y2;
      return true;
    }
  }
  return false;
}

clip_rect clip_of(const image_record& image) { return {image.clip_x1, image.clip_y1, image.clip_x2, image.clip_y2}; }

// Walks a clipped line on dest_image with the fastest store its depth allows.
template <bool styled>
void walk_on_dest(const clipped_line& c, std::uint32_t pattern, std::uint32_t color) {
  image_record& image = *dest_image;
  if (image.bytes_per_pixel == 1) {
    std::uint8_t* pixels = image.pixels;
    const std::size_t width = image.width;
    const auto value = static_cast<std::uint8_t>(color & image.color_mask);
    draw::walk_line<styled>(c, pattern, image.clip_x1, image.clip_y1, image.clip_x2, image.clip_y2,
                            [=](int x, int y) { pixels[static_cast<std::size_t>(y) * width + x] = value; });
  } else if (image.bytes_per_pixel == 4) {
    // 32-bit pixels go through plot_pixel instead of a plain store. Other pixel sizes, such as
    // two-byte text cells, match neither branch and draw nothing.
    draw::walk_line<styled>(c, pattern, image.clip_x1, image.clip_y1, image.clip_x2, image.clip_y2,
                            [=](int x, int y) { plot_pixel(x, y, color); });
  }
}

// A null image is refused silently and a text image records the error here, so callers just return
// on false.
bool usable_graphics(image_record* image) {
  if (image == nullptr) return false;
  if (image->is_text != 0) {
    record_error(error_code::illegal_function_call);
    return false;
  }
  return true;
}

void point(float x, float y, std::uint32_t color, int given, bool reset) {
  if (error_pending()) return;
  image_record* image = dest_image;
  if (!usable_graphics(image)) return;
  if ((given & point_relative) != 0) {
    x = image->last_x + x;
    y = image->last_y + y;
  }
  // The cursor moves before clipping, so a point outside the rectangle draws nothing yet is still
  // the origin of the next relative call.
  image->last_x = x;
  image->last_y = y;
  if ((given & point_color_given) == 0) {
    color = reset ? image->bg_color : static_cast<std::uint32_t>(image->fg_color);
  }
  image->draw_color = color;
  const pixel_point p = point_pixel(*image, x, y);
  plot_clipped(p.x, p.y, color);
}

}  // namespace

void set_pixel(float x, float y, std::uint32_t color, int given) { point(x, y, color, given, false); }

void reset_pixel(float x, float y, std::uint32_t color, int given) { point(x, y, color, given, true); }

// The result is 64 bits wide so that the colour 0xFFFFFFFF comes back as 4294967295 and stays
// distinct from -1.
std::int64_t get_pixel(float x, float y) {
  if (error_pending()) return 0;
  const image_record* image = source_image;
  if (image == nullptr) return 0;
  if (image->is_text != 0) {
    record_error(error_code::illegal_function_call);
    return 0;
  }
  const pixel_point p = line_pixel(*image, x, y);
  // Has to come before the index is built: a negative coordinate cast to size_t would point far
  // outside the pixels.
  if (clip_of(*image).outside(p.x, p.y)) return -1;
  const std::size_t index = static_cast<std::size_t>(p.y) * image->width + static_cast<std::size_t>(p.x);
  if (image->bytes_per_pixel == 4) {
    std::uint32_t word;
    std::memcpy(&word, image->pixels + index * 4, sizeof word);
    return word;
  }
  return image->pixels[index] & image->color_mask;
}

void draw_line(float x1, float y1, float x2, float y2, std::uint32_t color, int shape, int style, int given) {
  if (error_pending()) return;
  image_record* image = dest_image;
  if (!usable_graphics(image)) return;
  // line_first_relative counts only together with line_first_given; alone it is ignored and the
  // line starts at the cursor.
  if ((given & line_first_given) != 0) {
    if ((given & line_first_relative) != 0) {
      x1 = image->last_x + x1;
      y1 = image->last_y + y1;
    }
    image->last_x = x1;
    image->last_y = y1;
  } else {
    x1 = image->last_x;
    y1 = image->last_y;
  }
  // Needs the resolved first point: cursor (10, 10), first offset (5, 0) and second offset (0, 20)
  // give a line from (15, 10) to (15, 30).
  if ((given & line_second_relative) != 0) {
    x2 = x1 + x2;
    y2 = y1 + y2;
  }
  image->last_x = x2;
  image->last_y = y2;
  if ((given & line_color_given) == 0) color = static_cast<std::uint32_t>(image->fg_color);
  image->draw_color = color;
  const std::uint32_t pattern = (given & line_style_given) != 0 ? static_cast<std::uint32_t>(style) & 0xFFFFu : 0xFFFFu;
  switch (shape) {
    case line_shape: styled_line(x1, y1, x2, y2, color, pattern); break;
    case box_shape:
      // The sides run head to tail around the box, and each call starts the style pattern afresh
      // at its own corner.
      styled_line(x1, y1, x2, y1, color, pattern);
      styled_line(x2, y1, x2, y2, color, pattern);
      styled_line(x2, y2, x1, y2, color, pattern);
      styled_line(x1, y2, x1, y1, color, pattern);
      break;
    case filled_box_shape: fill_box(x1, y1, x2, y2, color); break;
    default: break;
  }
}

// Clips the first end, then the second towards the clipped first. `skip` is the larger of the two
// distances the first end moved, which styled_line needs to keep its pattern in phase; moving the
// second end does not affect it. Example: (-10, 0) to (10, 20) in a rectangle from 0 to 99 starts
// at (0, 10) with skip 10.
clipped_line clip_line(int x1, int y1, int x2, int y2, int cx1, int cy1, int cx2, int cy2) {
  const clip_rect r{cx1, cy1, cx2, cy2};
  clipped_line c{false, x1, y1, x2, y2, 0};
  const bool same = x1 == x2 && y1 == y2;
  if (r.outside(x1, y1)) {
    // Two ends beyond the same edge cannot cross the rectangle, nor can a single point outside it.
    if (same || (x1 < cx1 && x2 < cx1) || (x1 > cx2 && x2 > cx2) || (y1 < cy1 && y2 < cy1) || (y1 > cy2 && y2 > cy2)) {
      return c;
    }
    if (!move_end(c.x1, c.y1, x2, y2, r)) return c;
    const long long moved_x = std::llabs(static_cast<long long>(x1) - c.x1);
    const long long moved_y = std::llabs(static_cast<long long>(y1) - c.y1);
    c.skip = static_cast<int>(std::max(moved_x, moved_y));
  } else if (same) {
    c.visible = true;
    return c;
  }
  if (r.outside(c.x2, c.y2) && !move_end(c.x2, c.y2, c.x1, c.y1, r)) return c;
  c.visible = true;
  return c;
}

void styled_line(float x1, float y1, float x2, float y2, std::uint32_t color, std::uint32_t style) {
  image_record* image = dest_image;
  if (image == nullptr) return;
  const pixel_point a = line_pixel(*image, x1, y1);
  const pixel_point b = line_pixel(*image, x2, y2);
  const clipped_line c = clip_line(a.x, a.y, b.x, b.y, image->clip_x1, image->clip_y1, image->clip_x2, image->clip_y2);
  // Repeating the 16-bit style in both halves makes the 32-bit rotation act as a 16-bit one. Style
  // 0xF0F0 with skip 4 becomes 0x0F0F0F0F, so clipping does not shift the dashes.
  std::uint32_t pattern = (style & 0xFFFFu) * 0x10001u;
  pattern = std::rotl(pattern, c.skip & 15);
  if (!c.visible) return;
  // A solid style is all ones under any rotation, so this test still finds it after the line
  // above.
  if (pattern == 0xFFFFFFFFu) {
    walk_on_dest<false>(c, pattern, color);
  } else {
    walk_on_dest<true>(c, pattern, color);
  }
}

// Takes whole pixels, so it needs no coordinate conversion, and is solid throughout.
void plain_line(int x1, int y1, int x2, int y2, std::uint32_t color) {
  image_record* image = dest_image;
  if (image == nullptr) return;
  const clipped_line c = clip_line(x1, y1, x2, y2, image->clip_x1, image->clip_y1, image->clip_x2, image->clip_y2);
  if (c.visible) walk_on_dest<false>(c, 0xFFFFFFFFu, color);
}

void fill_box(float x1, float y1, float x2, float y2, std::uint32_t color) {
  image_record* image = dest_image;
  if (image == nullptr || image->is_text != 0) return;
  pixel_point a = line_pixel(*image, x1, y1);
  pixel_point b = line_pixel(*image, x2, y2);
  // fill_rect relies on sorted corners: with x2 below x1 its unsigned row count would become huge.
  if (a.x > b.x) std::swap(a.x, b.x);
  if (a.y > b.y) std::swap(a.y, b.y);
  // This rejection must precede the clamping: a box from 0 to 5 against a rectangle from 10 to 20
  // would otherwise become 10 to 5.
  if (b.x < image->clip_x1 || a.x > image->clip_x2 || b.y < image->clip_y1 || a.y > image->clip_y2) return;
  a.x = std::max(a.x, image->clip_x1);
  a.y = std::max(a.y, image->clip_y1);
  b.x = std::min(b.x, image->clip_x2);
  b.y = std::min(b.y, image->clip_y2);
  fill_rect(a.x, a.y, b.x, b.y, color);
}

void fill_rect(int x1, int y1, int x2, int y2, std::uint32_t color) {
  image_record* image = dest_image;
  if (image == nullptr) return;
  const std::size_t width = image->width;
  // Both ends count: x1 = 3 and x2 = 5 give 3 pixels.
  const std::size_t count = static_cast<std::size_t>(x2 - x1) + 1;
  if (image->bytes_per_pixel == 1) {
    const auto value = static_cast<std::uint8_t>(color & image->color_mask);
    for (int y = y1; y <= y2; ++y) std::memset(image->pixels + y * width + x1, value, count);
  } else if (image->bytes_per_pixel == 4) {
    std::uint32_t* words = reinterpret_cast<std::uint32_t*>(image->pixels);
    const std::uint32_t alpha = color >> 24;
    // Here the result does not depend on the old pixels, so one row is filled and then copied to
    // the others.
    if (image->blend_off != 0 || alpha == 255) {
      std::uint32_t* first = words + y1 * width + x1;
      std::fill(first, first + count, color);
      for (int y = y1 + 1; y <= y2; ++y) std::memcpy(words + y * width + x1, first, count * sizeof(std::uint32_t));
    } else if (alpha != 0) {
      // Each pixel mixes with its own old value, so rows cannot be copied. Alpha 0 with blending
      // on reaches neither branch and leaves the image untouched.
      for (int y = y1; y <= y2; ++y) {
        std::uint32_t* row = words + y * width;
        for (int x = x1; x <= x2; ++x) row[x] = draw::blend_over(row[x], color);
      }
    }
  }
}

void plot_clipped(int x, int y, std::uint32_t color) {
  const image_record* image = dest_image;
  if (image == nullptr || clip_of(*image).outside(x, y)) return;
  plot_pixel(x, y, color);
}

}  // namespace rt
