// The families of the graphics layer: images and pages, screen modes and set_width, palettes and
// colours, view and window, points, lines and boxes, circles and arcs, and flood fill.
#include <algorithm>
#include <cmath>

#include "fuzz/fuzz_context.h"
#include "runtime/base/errors.h"
#include "runtime/graphics/circle.h"
#include "runtime/graphics/coords.h"
#include "runtime/graphics/flood_fill.h"
#include "runtime/graphics/font.h"
#include "runtime/graphics/image.h"
#include "runtime/graphics/image_table.h"
#include "runtime/graphics/lines.h"
#include "runtime/graphics/palette.h"
#include "runtime/graphics/screen_mode.h"

namespace fuzz {

namespace {

// A page number: mostly one the modes have, sometimes beyond them or hostile.
int any_page(hostile_values& v) { return v.chance(85) ? static_cast<int>(v.between(0, 8)) : v.any_int(); }

// An image size, valid or not; a valid size whose pixels would pass largest_image_bytes is cut down.
void any_image_size(hostile_values& v, int& width, int& height) {
  // One draw in five comes from any_int instead, so zero, negative and huge sizes turn up as well.
  width = v.mostly(1, 700);
  height = v.mostly(1, 500);
  const bool valid = width > 0 && height > 0 && width <= 65535 && height <= 65535;
  // The product is taken in 64 bits, since 65535 by 65535 at four bytes a pixel overflows 32. Each
  // side is then folded into 1 to 4096, and 4096 * 4096 * 4 is exactly the 64 MiB limit. Invalid
  // sizes skip this and reach the run-time unchanged.
  if (valid && static_cast<std::int64_t>(width) * height * 4 > largest_image_bytes) {
    width = 1 + width % 4096;
    height = 1 + height % 4096;
  }
}

// The pixel memory set_width would give dest_image when it resizes a 32-bit or 256-colour image
// to whole cells (0 for any other image): bounded like the sizes of new images.
std::int64_t resized_bytes(int columns, int rows, int given) {
  // The answer holds only for the destination image of this moment, so it has to be computed right
  // before the call it guards.
  const rt::image_record* image = rt::dest_image;
  if (image == nullptr || (image->compat_mode != 32 && image->compat_mode != 256)) return 0;
  // A dimension whose bit is missing from given keeps its current pixel size. With a font 8 pixels
  // wide, 132 given columns make 1056 pixels. Widening before the multiplication keeps hostile
  // column counts from overflowing.
  const std::int64_t width = (given & rt::width_columns_given) != 0
                                 ? static_cast<std::int64_t>(columns) * rt::font_width(image->font)
                                 : image->width;
  const std::int64_t height = (given & rt::width_rows_given) != 0
                                  ? static_cast<std::int64_t>(rows) * rt::font_height(image->font)
                                  : image->height;
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return 0;  // refused by the run-time
  return width * height * image->bytes_per_pixel;
}

// Drops every entry equal to the handle and does nothing when there is none, so page numbers and
// made-up handles can be passed too.
void forget_image(fuzz_context& c, int handle) {
  c.images.erase(std::remove(c.images.begin(), c.images.end(), handle), c.images.end());
}

}  // namespace

// Makes at most one image call and keeps c.images in step with its outcome. Handles below -1 are
// the ones recorded as images; any_handle later offers them to the other families as operands.
void images_call(fuzz_context& c) {
  hostile_values& v = c.values;
  switch (v.between(0, 6)) {
    case 0: {
      // At the cap this case frees the oldest recorded image instead of making another. The handle
      // is forgotten whatever the call reports, so the list is sure to shrink and the next new
      // image has room.
      if (c.images.size() >= most_live_images) {
        const int handle = c.images.front();
        c.call(call_text("free_image", handle, 1), [&] { rt::free_image(handle, 1); });
        forget_image(c, handle);
        return;
      }
      int width = 0;
      int height = 0;
      any_image_size(v, width, height);
      // Mode 32 gets a fixed share of 30 percent here, on top of the times any_mode picks it.
      const int mode = v.chance(30) ? 32 : v.any_mode();
      const int given = v.mask(1);
      int handle = 0;
      c.call(call_text("new_image", width, height, mode, given),
             [&] { handle = rt::new_image(width, height, mode, given); });
      c.trace_handle(handle);
      // Results of -1 and above are not recorded, so a failed call or a page number does not enter
      // the list.
      if (handle < -1) c.images.push_back(handle);
      return;
    }
    case 1: {
      // A copy would add an image, so at the cap this turn passes without any call.
      if (c.images.size() >= most_live_images) return;
      const int handle = c.any_handle();
      // Mode 33 hands the copy to the display host, which the harness does not run.
      int mode = v.any_mode();
      // The mode is replaced before the text is built, so the log shows the value really passed.
      if (mode == rt::hardware_image_mode) mode = 32;
      const int given = v.mask(1);
      int copy = 0;
      c.call(call_text("copy_image", handle, mode, given), [&] { copy = rt::copy_image(handle, mode, given); });
      c.trace_handle(copy);
      if (copy < -1) c.images.push_back(copy);
      return;
    }
    case 2: {
      const int handle = c.any_handle();
      const int given = v.chance(90) ? 1 : 0;
      // Without the given flag the call acts on the current destination. Its handle is read
      // beforehand, because after the free the destination may be a different one.
      const int freed = given != 0 ? handle : rt::dest_handle();
      c.call(call_text("free_image", handle, given), [&] { rt::free_image(handle, given); });
      // A free that raised an error leaves the record alone, since the image may still be alive.
      if (!rt::error_pending()) forget_image(c, freed);
      return;
    }
    case 3: {
      const int handle = c.any_handle();
      const bool dest = v.chance(50);
      // One flag picks both the logged name and the function, which keeps the two in agreement.
      c.call(call_text(dest ? "set_dest" : "set_source", handle),
             [&] { dest ? rt::set_dest(handle) : rt::set_source(handle); });
      return;
    }
    case 4: {
      // Source and destination are drawn independently, so they can be the same image or page, and
      // either can be invalid.
      const int source = v.chance(50) ? c.any_handle() : any_page(v);
      const int destination = v.chance(50) ? c.any_handle() : any_page(v);
      c.call(call_text("copy_page", source, destination), [&] { rt::copy_page(source, destination); });
      return;
    }
    case 5: {
      const int font = v.chance(80) ? static_cast<int>(v.between(8, 17)) : v.any_int();
      const int handle = c.any_handle();
      const int given = v.mask(1);
      c.call(call_text("set_font", font, handle, given), [&] { rt::set_font(font, handle, given); });
      return;
    }
    default: {
      const int handle = c.any_handle();
      const int given = v.mask(1);
      const bool enable = v.chance(50);
      c.call(call_text(enable ? "enable_blending" : "disable_blending", handle, given),
             [&] { enable ? rt::enable_blending(handle, given) : rt::disable_blending(handle, given); });
      return;
    }
  }
}

void screen_mode_call(fuzz_context& c) {
  hostile_values& v = c.values;
  if (v.chance(60)) {
    // Now and then an image handle is passed where a mode number belongs. The empty check guards
    // front(), which needs at least one element.
    const int mode = v.chance(5) && !c.images.empty() ? c.images.front() : v.any_mode();
    const int color_switch = v.any_int();
    const int active = any_page(v);
    const int visual = any_page(v);
    const int further = v.any_int();
    // Half the calls use the fixed flag set rt::screen_mode_given; the others take whatever
    // combination mask yields.
    const int given = v.chance(50) ? rt::screen_mode_given : v.mask(4);
    c.call(call_text("set_screen_mode", mode, color_switch, active, visual, further, given),
           [&] { rt::set_screen_mode(mode, color_switch, active, visual, further, given); });
    return;
  }
  static constexpr int common_columns[] = {20, 40, 80, 132};
  static constexpr int common_rows[] = {10, 25, 30, 43, 50, 60};
  // Device 0 comes up in about 80 percent of the draws, device 2 in 10, and any_int supplies the
  // remaining 10.
  const int device = v.chance(80) ? 0 : v.chance(50) ? 2 : v.any_int();
  // The index bounds 0 to 3 here and 0 to 5 below must match the table lengths when entries are
  // added or removed.
  const int columns = v.chance(60) ? common_columns[v.between(0, 3)] : v.mostly(0, 300);
  const int rows = v.chance(60) ? common_rows[v.between(0, 5)] : v.mostly(0, 300);
  const int given = v.mask(2);
  // A resize past the memory limit is dropped without a call. Only device 0 is checked; other
  // device numbers go through with any size.
  if (device == 0 && resized_bytes(columns, rows, given) > largest_image_bytes) return;
  c.call(call_text("set_width", device, columns, rows, given), [&] { rt::set_width(device, columns, rows, given); });
}

void palette_call(fuzz_context& c) {
  hostile_values& v = c.values;
  switch (v.between(0, 2)) {
    case 0: {
      const std::int32_t foreground = v.mostly(0, 31);
      const std::int32_t background = v.mostly(0, 15);
      const std::int32_t border = v.mostly(0, 15);
      const int given = v.mask(3);
      c.call(call_text("set_color", foreground, background, border, given),
             [&] { rt::set_color(foreground, background, border, given); });
      return;
    }
    case 1: {
      const std::int32_t attribute = v.mostly(0, 255);
      // Half the draws favour small values from 0 to 63. The rest are full 32-bit colours, where a
      // set top bit makes the signed value negative.
      const std::int32_t color = v.chance(50) ? v.mostly(0, 63) : static_cast<std::int32_t>(v.any_color());
      const int given = v.mask(2);
      c.call(call_text("set_palette", attribute, color, given), [&] { rt::set_palette(attribute, color, given); });
      return;
    }
    default: c.call("reset_colors()", [] { rt::reset_colors(); }); return;
  }
}

void view_window_call(fuzz_context& c) {
  hostile_values& v = c.values;
  switch (v.between(0, 2)) {
    case 0: {
      // The corners are drawn independently, so they can coincide, come in reverse order or lie
      // off the screen. Separate declarators run left to right, which fixes the order of the
      // draws; function arguments would not.
      const int x1 = v.mostly(-10, 700), y1 = v.mostly(-10, 500), x2 = v.mostly(-10, 700), y2 = v.mostly(-10, 500);
      const std::uint32_t fill = v.any_color(), border = v.any_color();
      // In 70 percent of the calls the corner flag is forced on, so that the corners are used
      // often; otherwise mask alone decides.
      const int given = v.chance(70) ? (rt::view_corners_given | v.mask(4)) : v.mask(4);
      c.call(call_text("set_view", x1, y1, x2, y2, fill, border, given),
             [&] { rt::set_view(x1, y1, x2, y2, fill, border, given); });
      return;
    }
    case 1: {
      const float x1 = v.any_float(), y1 = v.any_float(), x2 = v.any_float(), y2 = v.any_float();
      const int given = v.chance(70) ? (rt::window_corners_given | v.mask(2)) : v.mask(2);
      c.call(call_text("set_window", x1, y1, x2, y2, given), [&] { rt::set_window(x1, y1, x2, y2, given); });
      return;
    }
    default: {
      // Whole numbers from -1 to 4 dominate, and the rest are arbitrary floats.
      const float n = v.chance(80) ? static_cast<float>(v.between(-1, 4)) : v.any_float();
      c.call(call_text("graphics_cursor_query", n), [&] { rt::graphics_cursor_query(n); });
      return;
    }
  }
}

void points_lines_call(fuzz_context& c) {
  hostile_values& v = c.values;
  // Both points and the colour are drawn before the kind of call is known. Pixel calls ignore the
  // second point, and get_pixel ignores the colour as well.
  const float x1 = v.any_float(), y1 = v.any_float(), x2 = v.any_float(), y2 = v.any_float();
  const std::uint32_t color = v.any_color();
  switch (v.between(0, 3)) {
    case 0: {
      const int given = v.mask(2);
      c.call(call_text("set_pixel", x1, y1, color, given), [&] { rt::set_pixel(x1, y1, color, given); });
      return;
    }
    case 1: {
      const int given = v.mask(2);
      c.call(call_text("reset_pixel", x1, y1, color, given), [&] { rt::reset_pixel(x1, y1, color, given); });
      return;
    }
    // The pixel value is discarded; the call is made only to exercise the run-time.
    case 2: c.call(call_text("get_pixel", x1, y1), [&] { rt::get_pixel(x1, y1); }); return;
    default: {
      const int shape = v.chance(90) ? static_cast<int>(v.between(0, 2)) : v.any_int();
      // Half the lines have all 16 style bits set; the others take an arbitrary integer, which may
      // have bits above the low 16.
      const int style = v.chance(50) ? 0xFFFF : v.any_int();
      const int given = v.mask(5);
      c.call(call_text("draw_line", x1, y1, x2, y2, color, shape, style, given),
             [&] { rt::draw_line(x1, y1, x2, y2, color, shape, style, given); });
      return;
    }
  }
}

void circle_call(fuzz_context& c) {
  hostile_values& v = c.values;
  double x = v.any_double(), y = v.any_double(), radius = v.any_double();
  // Dividing 1 to 400 by 100 gives ratios from 0.01 to 4.00 in 70 percent of the draws.
  double aspect = v.chance(70) ? static_cast<double>(v.between(1, 400)) / 100.0 : v.any_double();
  if (c.limit_circles) {
    // Bounded circles: finite centres near the screen, radii and squeezes a screen can show.
    const auto bound = [](double value, double low, double high) {
      // The finite test has to come first, because std::clamp passes NaN through. A non-finite
      // value becomes the middle of its range: 0 for the centre and radius, 50.005 for the aspect.
      return std::isfinite(value) ? std::clamp(value, low, high) : (low + high) / 2;
    };
    x = bound(x, -2000, 2000);
    y = bound(y, -2000, 2000);
    // The radius may still be negative after this, while the aspect below stays at 0.01 or more.
    radius = bound(radius, -2000, 2000);
    aspect = bound(aspect, 0.01, 100);
  }
  const std::uint32_t color = v.any_color();
  // The angles are left unbounded even when circles are limited, so NaN and infinity can still
  // arrive here.
  const double start = v.any_angle(), end = v.any_angle();
  const int given = v.mask(5);
  c.call(call_text("draw_circle", x, y, radius, color, start, end, aspect, given),
         [&] { rt::draw_circle(x, y, radius, color, start, end, aspect, given); });
}

void flood_fill_call(fuzz_context& c) {
  hostile_values& v = c.values;
  const float x = v.any_float(), y = v.any_float();
  const std::uint32_t fill = v.any_color(), border = v.any_color();
  // Mask decides which of the optional operands count as given; the drawn values are passed either
  // way.
  const int given = v.mask(4);
  c.call(call_text("flood_fill", x, y, fill, border, given), [&] { rt::flood_fill(x, y, fill, border, given); });
}

}  // namespace fuzz
